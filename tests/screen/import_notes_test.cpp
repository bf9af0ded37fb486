// The import's standard-output window when records are dropped while
// loading: the note for each stands on a row of its own below the
// counters, and stays readable until a key is struck.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/scratch_dir.h"
#include "screen/menu_import.h"
#include "screen/terminal.h"

namespace {

TEST(ImportNotes, DroppedRecordsAreNotedBelowTheCounters) {
  ScratchDir dir;
  // F1 links no person, nor does F2 once its pointer to no record is
  // taken out: both pass the check and are dropped when loading.
  std::string ged = dir / "drop.ged";
  write_file(ged, "0 @I1@ INDI\n1 NAME Ann /Bee/\n0 @F1@ FAM\n1 MARR\n0 @F2@ FAM\n1 HUSB @VOID@\n");
  Terminal term({"kinloom", dir / "db"});
  ASSERT_TRUE(create_and_import(term, ged));
  ASSERT_TRUE(term.wait_quiet());
  std::string screen = term.screen();
  int others = -1;
  std::vector<int> notes;
  for (int r = 0; r < 24; ++r) {
    std::string row = term.row(r);
    if (row.rfind("| |      1 Persons", 0) == 0 && others < 0) others = r + 4;
    if (row.rfind("| |FAM record has no INDI references; record ignored.   ", 0) == 0) notes.push_back(r);
  }
  ASSERT_GE(others, 0) << screen;
  EXPECT_EQ(term.row(others).substr(0, 20), "| |      0 Others   ") << screen;
  EXPECT_EQ(notes, (std::vector<int>{others + 1, others + 2})) << screen;
  term.type(" ");
  ASSERT_TRUE(term.wait_for_row(22, "| Added (1P, 0F, 0S, 0E, 0X) records")) << term.screen();
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

}  // namespace
