// Symbolic links planted under the names of the store's new files: no
// write ever goes where one points.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "btree_fixture.h"

namespace fs = std::filesystem;

namespace {

// A file outside the database, and links to it planted in the database
// directory under names.
struct Planted {
  explicit Planted(const std::string& dbdir, std::initializer_list<std::string> names) {
    target = outside / "precious";
    write_file(target, "keep me\n");
    for (const std::string& n : names) fs::create_symlink(target, dbdir + "/" + n);
  }
  bool untouched() const { return read_file(target) == "keep me\n"; }
  ScratchDir outside;
  std::string target;
};

TEST(PlantedLinks, CreatingADatabase) {
  ScratchDir dir;
  const std::string db = dir / "db";
  ASSERT_TRUE(fs::create_directory(db));
  {
    Planted p(db, {"key.tmp"});
    BTREE bt = openbtree(db, true, true);
    ASSERT_NE(bt, nullptr) << bterrno;
    EXPECT_TRUE(closebtree(bt));
    EXPECT_TRUE(p.untouched());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(db + "/key")));
  }
  // A link where the master goes is something other than a creation cut
  // short: the database is not made over it.
  ScratchDir dir2;
  const std::string db2 = dir2 / "db";
  ASSERT_TRUE(fs::create_directories(db2 + "/aa"));
  Planted p(db2, {"aa/aa"});
  EXPECT_EQ(openbtree(db2, true, true), nullptr);
  EXPECT_TRUE(p.untouched());
}

class PlantedLinksWhileWriting : public BtreeTest {};

TEST_F(PlantedLinksWhileWriting, EveryTemporaryName) {
  // Planted after the open (which removes what it finds under these
  // names): splits, journals, block files swapped with spares.
  bt->b_logbudget = 0;
  Planted p(dbdir(), {"tmp1", "tmp2", "tmp3", "tmp4", "journal.tmp", "spare1", "spare2", "spare3"});
  for (int i = 0; i < 600; i++) add(seq_key(i), record_for(seq_key(i), 20));
  for (int i = 0; i < 600; i += 7) add(seq_key(i), record_for(seq_key(i), 30, 1));
  EXPECT_TRUE(p.untouched());
  expect_sound();
  for (int i = 0; i < 600; i++)
    ASSERT_EQ(get(seq_key(i)), record_for(seq_key(i), i % 7 ? 20 : 30, i % 7 ? 0 : 1)) << i;
}

}  // namespace
