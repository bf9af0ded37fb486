/*
 * Runs edit_mapping and edit_valtab against a database in a scratch directory, with a scripted
 * port in place of the user's editor. A test stores a record, queues the texts the editor is to
 * leave behind and the answers to the prompts, then calls the function. The outcome is checked in
 * the installed table, the stored record, the messages and the text the editor was shown. The
 * database handle, the edit file's name, the read-only flag and the tables are globals, so the
 * fixture sets them before each test and clears them afterwards.
 */
#include "gedlib/table_editors.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "btree/file_layer.h"
#include "common/scratch_dir.h"
#include "common/scripted_port.h"
#include "gedlib/translat.h"
#include "gedlib/valtab.h"
#include "support/messages.h"
#include "support/session.h"
#include "table_db_fixture.h"

namespace {

// A port whose editor runs are scripted: each run notes what the edit file
// held and writes the next text into it (nullopt leaves it alone).
class EditingPort : public ScriptedPort {
 public:
  // An edit that removes the edit file, as some editors do.
  static constexpr const char* removes = "(the editor removes the file)";
  // Consumed from the front, one entry for each editor run; an assignment in a test replaces
  // whatever is left.
  std::deque<std::optional<std::string>> edits;
  // Grows by one entry per run through the whole test, so a test that compares the full vector
  // after a further edit has to clear it first.
  std::vector<std::string> seen;

  bool run_editor(const std::string& command) override {
    ScriptedPort::run_editor(command);
    // Read before the scripted text goes in, so seen holds what the code under test wrote and not
    // what the user made of it.
    seen.push_back(read_file(editfile));
    // Calling front() on an empty deque is undefined, so an unscripted run marks the test as
    // failed and leaves the edit file alone.
    if (edits.empty()) {
      ADD_FAILURE() << "the editor ran more often than scripted";
      return true;
    }
    std::optional<std::string> text = edits.front();
    edits.pop_front();
    // Compares contents, not pointers. An empty optional equals no string, so nullopt passes both
    // branches and the file keeps its text, while "" is a real text and empties the file.
    if (text == removes) {
      std::remove(editfile.c_str());
    } else if (text) {
      write_file(editfile, *text);
    }
    return true;
  }
};

// Sets the globals the editors work on and puts them back. The member objects are destroyed after
// TearDown has run, so the database is closed while dir still exists.
class TableEditors : public ::testing::Test {
 protected:
  void SetUp() override {
    BTR = openbtree(dir / "db", true, true);
    ASSERT_NE(BTR, nullptr);
    editfile = dir / "edit";
    // Old text is planted so that a test expecting an empty file, such as
    // MapWithoutRecordStartsFromAnEmptyFile, fails if the editor is handed what was there before.
    write_file(editfile, "left over from an earlier edit");
    editstr = "editor " + editfile;
    readonly = 0;
  }
  void TearDown() override {
    // The tables are globals and outlive the fixture; one left installed would reach the next
    // test, where several checks expect a null table.
    for (auto& tt : tran_tables) tt.reset();
    placabbvs.reset();
    useropts.reset();
    readonly = 0;
    editfile.clear();
    editstr.clear();
    // Googletest runs TearDown even when an assertion in SetUp has failed, so BTR can be null
    // here.
    if (BTR) closebtree(BTR);
    BTR = nullptr;
  }
  // The bound of 100 is well above the outputs compared here, so a difference comes from the table
  // and not from cutting.
  static std::string shown(const trantable* tt, const char* in) {
    return translate_string(tt, in, 100);
  }

  ScratchDir dir;
  EditingPort port;
};

// The edit adds c to d beside a to b, so "cab" becomes "dbb": c gives d, a gives b, and b has no
// mapping and is copied. The other five codes must stay without a table.
TEST_F(TableEditors, MapEditedFromItsStoredTextInstalledAndStored) {
  ASSERT_TRUE(store_record("MINDS", "a\tb\n"));
  bool err = false;
  tran_tables[MINDS] = init_map_from_rec(MINDS, &err);
  port.edits = {"a\tb\nc\td\n"};
  EXPECT_TRUE(edit_mapping(MINDS));
  ASSERT_EQ(port.seen.size(), 1u);
  EXPECT_EQ(port.seen[0], "a\tb\n");
  EXPECT_EQ(port.editor_commands, std::vector<std::string>{editstr});
  EXPECT_EQ(shown(tran_tables[MINDS].get(), "cab"), "dbb");
  EXPECT_EQ(retrieve_record("MINDS"), "a\tb\nc\td\n");
  for (int code : {MEDIN, MINED, MGDIN, MINGD, MINRP}) EXPECT_EQ(tran_tables[code], nullptr);
}

// A file layer that counts the syncs asked of it.
class CountingLayer : public PosixFileLayer {
 public:
  int syncs = 0;
  int fsync(int fd) override {
    ++syncs;
    return PosixFileLayer::fsync(fd);
  }
};

// A stored table is on disk when the editor returns, as every change of
// the database is; a table given up is not stored and nothing is synced.
TEST_F(TableEditors, AStoredTableIsSynced) {
  CountingLayer layer;
  // The layer is a local object, so it has to be taken out again before the function returns. The
  // checks in between are EXPECT because a failing ASSERT would return early and leave a pointer
  // to a dead object for closebtree in TearDown.
  set_file_layer(&layer);
  port.edits = {"a\tb\n", "CAPU=1\n"};
  EXPECT_TRUE(edit_mapping(MINED));
  // The count so far is the base for the second edit; comparing with zero again would pass on the
  // map's syncs alone.
  const int after_map = layer.syncs;
  EXPECT_GT(after_map, 0);
  EXPECT_TRUE(edit_valtab("VUOPT", &useropts, '=', uoperr));
  EXPECT_GT(layer.syncs, after_map);
  set_file_layer(nullptr);
}

TEST_F(TableEditors, MapWithErrorsIsEditedAgainOrKept) {
  ASSERT_TRUE(store_record("MINED", "x\ty\n"));
  bool err = false;
  tran_tables[MINED] = init_map_from_rec(MINED, &err);
  {
    // Refused, then mended.
    port.edits = {"x\tz\n#25\tq\n", "x\tz\n"};
    port.answers = {"y"};
    EXPECT_TRUE(edit_mapping(MINED));
    EXPECT_EQ(port.out, std::string("Internal to Editor: line 2: ") + baddec + "\n");
    EXPECT_EQ(port.messages, std::vector<std::string>{cmperr});
    EXPECT_EQ(port.prompts, std::vector<std::string>{aredit});
    ASSERT_EQ(port.seen.size(), 2u);
    EXPECT_EQ(port.seen[1], "x\tz\n#25\tq\n");  // the text as the user left it
    EXPECT_EQ(shown(tran_tables[MINED].get(), "x"), "z");
    EXPECT_EQ(retrieve_record("MINED"), "x\tz\n");
  }
  {
    // Refused and given up: the table and its record stay.
    port.edits = {"no tab here\n"};
    port.answers = {"n"};
    EXPECT_FALSE(edit_mapping(MINED));
    EXPECT_EQ(shown(tran_tables[MINED].get(), "x"), "z");
    EXPECT_EQ(retrieve_record("MINED"), "x\tz\n");
  }
}

// For a map, empty text means no translation: the table becomes null, but the record is kept with
// empty contents.
TEST_F(TableEditors, MapLeftEmptyRemovesTheTable) {
  ASSERT_TRUE(store_record("MGDIN", "a\tb"));
  bool err = false;
  tran_tables[MGDIN] = init_map_from_rec(MGDIN, &err);
  port.edits = {""};
  EXPECT_TRUE(edit_mapping(MGDIN));
  EXPECT_EQ(tran_tables[MGDIN], nullptr);
  // An empty string from retrieve_record need not mean that a record is there, so its existence is
  // asked for separately.
  EXPECT_TRUE(isrecord(BTR, str2rkey("MGDIN")));
  EXPECT_EQ(retrieve_record("MGDIN"), "");
  EXPECT_EQ(init_map_from_rec(MGDIN, &err), nullptr);  // no translation at the next start
  EXPECT_FALSE(err);
}

TEST_F(TableEditors, MapThatFailedToLoadIsEditedFromItsText) {
  // A stored map with an error loads as no table; its text is still what
  // the user edits, so mending it does not mean typing it all again.
  ASSERT_TRUE(store_record("MINRP", "a\tb\n$zz\tc\n"));
  // The file still holds the faulty text after this run, so it is parsed and refused again, and
  // the prompt needs the answer below.
  port.edits = {std::nullopt};  // the user leaves without saving
  port.answers = {"n"};
  EXPECT_FALSE(edit_mapping(MINRP));
  ASSERT_EQ(port.seen.size(), 1u);
  EXPECT_EQ(port.seen[0], "a\tb\n$zz\tc\n");
  EXPECT_EQ(retrieve_record("MINRP"), "a\tb\n$zz\tc\n");
}

TEST_F(TableEditors, EditFileThatCannotTakeTheStoredTextIsNotOffered) {
  // Saved from an empty file, the table would be gone.
  ASSERT_TRUE(store_record("MINDS", "a\tb\n"));
  ASSERT_TRUE(store_record("VPLAC", "Here:H\n"));
  // This Linux device can be opened but fails each write with "no space left". No edits are
  // queued, so an editor run would fail the test by itself.
  editfile = "/dev/full";
  EXPECT_FALSE(edit_mapping(MINDS));
  EXPECT_FALSE(edit_valtab("VPLAC", &placabbvs, ':', abverr));
  EXPECT_TRUE(port.editor_commands.empty());
  EXPECT_EQ(port.messages,
            std::vector<std::string>(2, "Could not write file /dev/full (No space left on device)."));
  EXPECT_EQ(retrieve_record("MINDS"), "a\tb\n");
  EXPECT_EQ(retrieve_record("VPLAC"), "Here:H\n");
}

// An editor that removed the edit file leaves the table as it was, and
// the message says that the edited file could not be read, and why.
TEST_F(TableEditors, EditFileRemovedByTheEditorKeepsTheTable) {
  ASSERT_TRUE(store_record("MINDS", "a\tb\n"));
  ASSERT_TRUE(store_record("VPLAC", "Here:H\n"));
  // One removal for each of the two calls, since each run takes one entry.
  port.edits = {EditingPort::removes, EditingPort::removes};
  EXPECT_FALSE(edit_mapping(MINDS));
  EXPECT_FALSE(edit_valtab("VPLAC", &placabbvs, ':', abverr));
  const std::string said = "Could not read the edited file " + editfile +
                           " (No such file or directory).";
  EXPECT_EQ(port.messages, std::vector<std::string>(2, said));
  EXPECT_EQ(retrieve_record("MINDS"), "a\tb\n");
  EXPECT_EQ(retrieve_record("VPLAC"), "Here:H\n");
}

TEST_F(TableEditors, MapWithoutRecordStartsFromAnEmptyFile) {
  port.edits = {"q\tr\n"};
  EXPECT_TRUE(edit_mapping(MEDIN));
  EXPECT_EQ(port.seen, std::vector<std::string>{""});
  EXPECT_EQ(shown(tran_tables[MEDIN].get(), "qq"), "rr");
}

TEST_F(TableEditors, IllegalMapCode) {
  // The six codes run from 0 to 5, so -1 and 6 lie just outside on either side.
  for (int code : {-1, 6, 1000}) {
    port.messages.clear();
    EXPECT_FALSE(edit_mapping(code));
    EXPECT_EQ(port.messages, std::vector<std::string>{illmap});
  }
  EXPECT_TRUE(port.editor_commands.empty());
}

TEST_F(TableEditors, ReadOnlySessionChangesNothing) {
  ASSERT_TRUE(store_record("MINDS", "a\tb\n"));
  ASSERT_TRUE(store_record("VPLAC", "Ohio:OH\n"));
  // The table in memory is made by hand to match the record, so a change to either one shows up
  // separately below.
  placabbvs = std::make_unique<StringTable>();
  placabbvs->insert("Ohio", "OH");
  readonly = 1;
  EXPECT_FALSE(edit_mapping(MINDS));
  EXPECT_FALSE(edit_valtab("VPLAC", &placabbvs, ':', abverr));
  EXPECT_FALSE(edit_valtab("VUOPT", &useropts, '=', uoperr));
  EXPECT_EQ(port.messages, std::vector<std::string>(3, ronlye));
  EXPECT_TRUE(port.editor_commands.empty());
  EXPECT_EQ(retrieve_record("MINDS"), "a\tb\n");
  EXPECT_EQ(retrieve_record("VPLAC"), "Ohio:OH\n");
  ASSERT_NE(placabbvs->find("Ohio"), nullptr);
  EXPECT_EQ(*placabbvs->find("Ohio"), "OH");
  EXPECT_EQ(useropts, nullptr);
}

// The new text replaces the table and is not merged into it, so Ohio is gone afterwards. A value
// starts right after the separator, which is why "New York: NY" gives " NY" with its blank.
TEST_F(TableEditors, ValueTableEditedInstalledAndStored) {
  ASSERT_TRUE(store_record("VPLAC", "Ohio:OH\n"));
  placabbvs = std::make_unique<StringTable>();
  placabbvs->insert("Ohio", "OH");
  port.edits = {"Massachusetts:MA\nNew York: NY\n"};
  EXPECT_TRUE(edit_valtab("VPLAC", &placabbvs, ':', abverr));
  EXPECT_EQ(port.seen, std::vector<std::string>{"Ohio:OH\n"});
  EXPECT_EQ(placabbvs->find("Ohio"), nullptr);
  ASSERT_NE(placabbvs->find("Massachusetts"), nullptr);
  EXPECT_EQ(*placabbvs->find("Massachusetts"), "MA");
  EXPECT_EQ(*placabbvs->find("New York"), " NY");
  EXPECT_EQ(retrieve_record("VPLAC"), "Massachusetts:MA\nNew York: NY\n");
}

// A backslash at the end of a line carries the value on to the next line, so the table holds "0
// INDI", a newline and "1 NAME". The record keeps the text as typed, backslash included. A line
// without the separator refuses the whole text, and the capital answers Y and N count like the
// small ones.
TEST_F(TableEditors, ValueTableWithErrorsIsEditedAgainOrKept) {
  useropts = std::make_unique<StringTable>();
  useropts->insert("INDIREC", "old");
  ASSERT_TRUE(store_record("VUOPT", "INDIREC=old\n"));
  {
    port.edits = {"INDIREC=0 INDI\\\n1 NAME\nno separator\n", "INDIREC=0 INDI\\\n1 NAME\n"};
    port.answers = {"Y"};
    EXPECT_TRUE(edit_valtab("VUOPT", &useropts, '=', uoperr));
    EXPECT_EQ(port.messages, std::vector<std::string>{uoperr});
    EXPECT_EQ(port.prompts, std::vector<std::string>{aredit});
    ASSERT_NE(useropts->find("INDIREC"), nullptr);
    EXPECT_EQ(*useropts->find("INDIREC"), "0 INDI\n1 NAME");
    EXPECT_EQ(retrieve_record("VUOPT"), "INDIREC=0 INDI\\\n1 NAME\n");
  }
  {
    port.edits = {"bad\n"};
    port.answers = {"N"};
    EXPECT_FALSE(edit_valtab("VUOPT", &useropts, '=', uoperr));
    EXPECT_EQ(*useropts->find("INDIREC"), "0 INDI\n1 NAME");
    EXPECT_EQ(retrieve_record("VUOPT"), "INDIREC=0 INDI\\\n1 NAME\n");
  }
}

// Unlike a map, a value table left empty stays installed as a table without entries, so placabbvs
// must not be null.
TEST_F(TableEditors, ValueTableLeftEmptyIsAnEmptyTableAndRecord) {
  ASSERT_TRUE(store_record("VPLAC", "Ohio:OH\n"));
  placabbvs = std::make_unique<StringTable>();
  port.edits = {""};
  EXPECT_TRUE(edit_valtab("VPLAC", &placabbvs, ':', abverr));
  ASSERT_NE(placabbvs, nullptr);
  EXPECT_EQ(placabbvs->find("Ohio"), nullptr);
  EXPECT_TRUE(isrecord(BTR, str2rkey("VPLAC")));
  EXPECT_EQ(retrieve_record("VPLAC"), "");
}

TEST_F(TableEditors, BinaryAndHugeFilesAreRefusedWithTheirMessages) {
  ASSERT_TRUE(store_record("MINDS", "a\tb\n"));
  ASSERT_TRUE(store_record("VUOPT", "A=b\n"));
  // The length is given because the zero bytes would otherwise end the string early. The literal
  // is split after \x7f because the E that follows would be read as another hex digit.
  std::string binary("\x7f" "ELF\x02\x01\x01\0\0\0\t\n\xff\xfe", 15);
  std::string huge = std::string(65L << 20, 'a');
  for (const std::string& text : {binary, huge}) {
    port.edits = {text};
    port.answers = {"n", "n"};
    port.messages.clear();
    port.out.clear();
    EXPECT_FALSE(edit_mapping(MINDS));
    port.edits = {text};
    EXPECT_FALSE(edit_valtab("VUOPT", &useropts, '=', uoperr));
    EXPECT_EQ(retrieve_record("MINDS"), "a\tb\n");
    EXPECT_EQ(retrieve_record("VUOPT"), "A=b\n");
    // The size tells the two texts apart. The huge one, 65 MiB, draws tabbig ahead of each
    // editor's own message; the binary one draws just that message, with the details in port.out.
    if (text.size() > 1000) {
      EXPECT_EQ(port.messages,
                (std::vector<std::string>{tabbig, cmperr, tabbig, uoperr}));
    } else {
      EXPECT_EQ(port.messages, (std::vector<std::string>{cmperr, uoperr}));
      EXPECT_NE(port.out.find("Internal to Display: line 1: "), std::string::npos) << port.out;
    }
  }
}

TEST_F(TableEditors, EditFileIsKeptOrMadeAgainButNeverFollowed) {
  namespace fs = std::filesystem;
  struct stat st0;
  ASSERT_EQ(::stat(editfile.c_str(), &st0), 0);
  port.edits = {"Ohio:OH\n"};
  EXPECT_TRUE(edit_valtab("VPLAC", &placabbvs, ':', abverr));
  struct stat st1;
  ASSERT_EQ(::stat(editfile.c_str(), &st1), 0);
  // An equal inode number shows that the file was not replaced by a new one under the same name.
  EXPECT_EQ(st0.st_ino, st1.st_ino);  // the same file, emptied in place
  EXPECT_EQ(port.seen, std::vector<std::string>{""});

  // Gone (the user's editor removed it): made again, for this user only.
  fs::remove(editfile);
  port.seen.clear();
  port.edits = {"Iowa:IA\n"};
  EXPECT_TRUE(edit_valtab("VPLAC", &placabbvs, ':', abverr));
  // The edit file was gone, so this text can only have come from the record stored by the first
  // edit.
  EXPECT_EQ(port.seen, std::vector<std::string>{"Ohio:OH\n"});
  EXPECT_EQ(fs::status(editfile).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A link put in its place is not written through.
  std::string target = dir / "target";
  write_file(target, "precious");
  // create_symlink fails when the name is already taken, so the edit file has to go first.
  fs::remove(editfile);
  fs::create_symlink(target, editfile);
  port.messages.clear();
  // No edits are queued: opening the link must fail before an editor is started.
  EXPECT_FALSE(edit_valtab("VPLAC", &placabbvs, ':', abverr));
  EXPECT_EQ(port.messages, std::vector<std::string>{"Could not open file " + editfile +
                                                    " (Too many levels of symbolic links)."});
  EXPECT_EQ(read_file(target), "precious");
  EXPECT_EQ(retrieve_record("VPLAC"), "Iowa:IA\n");
}

}  // namespace
