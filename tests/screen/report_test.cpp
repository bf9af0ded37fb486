// Main-menu r: the program asked for, its output file asked for on its
// first output, the report written, the messages; a faulty program's
// trace in the standard-output window; a shell command of a report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/import_db.h"
#include "common/scratch_dir.h"
#include "common/smiths.h"
#include "screen/terminal.h"

namespace {

class ReportScreen : public testing::Test {
 protected:
  void SetUp() override {
    write_file(dir / "in.ged", std::string(smiths_ged));
    std::string why;
    ASSERT_TRUE(fixture::make_db(dir / "db", dir / "in.ged", &why)) << why;
  }

  Terminal start() {
    return Terminal({"kinloom", dir / "db"}, 24, 80,
                    {{"KLEDITOR", "true"}, {"KLPROGRAMS", dir.path()}, {"KLREPORTS", dir.path()}},
                    dir.path());
  }

  ScratchDir dir;
};

TEST_F(ReportScreen, ProgramAndOutputFileAskedThenWritten) {
  write_file(dir / "names", "proc main() { forindi(i, n) { if (lt(n, 3)) { name(i) nl() } } }");
  Terminal term = start();
  ASSERT_TRUE(term.wait_for("Kinloom -- Main Menu")) << term.screen();
  term.type("r");
  ASSERT_TRUE(term.wait_for("What is the name of the program?")) << term.screen();
  term.type("names\r");
  ASSERT_TRUE(term.wait_for("What is the name of the output file?")) << term.screen();
  term.type("out.txt\r");
  ASSERT_TRUE(term.wait_for_row(22, "The program was run successfully.")) << term.screen();
  EXPECT_EQ(read_file(dir / "out.txt"), "John SMITH\nMary JONES\n");
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(ReportScreen, FaultyProgramShowsItsTrace) {
  write_file(dir / "bad", "proc main() {\n call p()\n}\nproc p() {\n set(1, 2)\n}");
  write_file(dir / "shell", "proc main() { system(\"echo ran > marker\") }");
  Terminal term = start();
  ASSERT_TRUE(term.wait_for("Kinloom -- Main Menu")) << term.screen();
  term.type("r");
  ASSERT_TRUE(term.wait_for("What is the name of the program?")) << term.screen();
  term.type("bad\r");
  ASSERT_TRUE(term.wait_for("The program was not run because of errors.")) << term.screen();
  EXPECT_TRUE(term.wait_for("Error: file \"bad\": line 5: argument 1 of `set' must be a variable."))
      << term.screen();
  EXPECT_TRUE(term.wait_for("Error: file \"bad\": line 2: in procedure call")) << term.screen();
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
  // The window stays until a key is typed.
  term.type(" ");
  ASSERT_TRUE(term.wait_gone("in procedure call")) << term.screen();
  // A shell command hands the terminal over and the screen comes back.
  term.type("r");
  ASSERT_TRUE(term.wait_for("What is the name of the program?")) << term.screen();
  term.type("shell\r");
  ASSERT_TRUE(term.wait_for("The program was run successfully.")) << term.screen();
  EXPECT_EQ(read_file(dir / "marker"), "ran\n");
  EXPECT_TRUE(term.wait_for("Please choose an operation:")) << term.screen();
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

}  // namespace
