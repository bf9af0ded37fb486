// Report output: line mode, page mode with its page image, columns, the
// output file asked for on first output, newfile, and files replaced only
// when the report closes them.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/interp/report_fixture.h"

namespace {

std::string blank_rows(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " \n";
  return s;
}

TEST_F(ReportTest, LineModeAndColumns) {
  std::string big(2000, 'x');
  EXPECT_TRUE(run("proc main() { \"abc\" col(6) \"d\" col(2) \"e\" col(2) \"f\" col(0) \"g\" nl() col(1) \"h\" \"" +
                  big + "\" \"i\" }"))
      << shown();
  // col to a smaller column starts a new line; to the current one does
  // nothing; columns are clamped to 1 ... 100.
  EXPECT_EQ(output(), "abc  d\n e\n f\ng\nh" + big + "i");
}

TEST_F(ReportTest, PageMode) {
  EXPECT_TRUE(run("proc main() { pagemode(60, 80) pos(60, 79) \"abc\" pos(1, 1) \"ab\" pageout() }")) << shown();
  EXPECT_EQ(output(), "ab\n" + blank_rows(58) + std::string(78, ' ') + "ab\n");
  // Newlines move to the next row; text below the last row is dropped; a
  // second page goes on from the row the first ended at.
  EXPECT_TRUE(run("proc main() { pagemode(3, 4) row(2) \"abcdef\nxy\nz\nlost\" pageout()"
                  " \"w\" pageout() row(1) \"v\" pageout() }"))
      << shown();
  EXPECT_EQ(output(), " \nabcd\nxy\n" + blank_rows(3) + "v\n" + blank_rows(2));
}

TEST_F(ReportTest, MisusedOutputBuiltinsFail) {
  for (const char* body : {"pagemode(0, 80)", "pagemode(513, 1)", "pagemode(1, 513)", "pos(1, 1)",
                           "row(1)", "pageout()", "pagemode(2, 2) pos(3, 1)",
                           "pagemode(2, 2) pos(1, 3)", "pagemode(2, 2) row(0)"}) {
    port.out.clear();
    EXPECT_FALSE(run(std::string("proc main() { ") + body + " }")) << body;
    EXPECT_NE(shown().find("in function: `"), std::string::npos) << body << shown();
  }
  // pagemode refused changes nothing: line mode goes on.
  EXPECT_FALSE(run("proc main() { \"a\" pagemode(0, 1) }"));
  EXPECT_EQ(output(), "a");
}

TEST_F(ReportTest, NewfileAppendsOrReplaces) {
  write_file(dir / "log", "old\n");
  // "log" is found in KLREPORTS; a new file is named in full.
  EXPECT_TRUE(run("proc main() { newfile(\"log\", 1) \"more\n\" \"x\" newfile(\"" + (dir / "other") +
                  "\", 0) outfile() }"))
      << shown();
  EXPECT_EQ(read_file(dir / "log"), "old\nmore\nx");
  EXPECT_EQ(read_file(dir / "other"), dir / "other");
  EXPECT_TRUE(run("proc main() { newfile(\"log\", 0) \"new\" }"));
  EXPECT_EQ(read_file(dir / "log"), "new");
  // A file that cannot be opened is no error: the next output goes to the
  // file given in advance.
  mkdir((dir / "adir").c_str(), 0755);
  EXPECT_TRUE(run("proc main() { newfile(\"adir\", 0) \"text\" }")) << shown();
  EXPECT_EQ(port.messages.end()[-2], "Could not open file adir (Is a directory)");
  EXPECT_EQ(output(), "text");
}

class AskedOutput : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    set_output_default({});
  }
};

TEST_F(AskedOutput, AskedOnFirstOutputOnly) {
  EXPECT_TRUE(run("proc main() { \"\" set(x, 1) }"));
  EXPECT_TRUE(port.prompts.empty());
  port.answers = {out_path()};
  EXPECT_TRUE(run("proc main() { \"a\" \"b\" outfile() }"));
  EXPECT_EQ(port.prompts, std::vector<std::string>{"What is the name of the output file?"});
  EXPECT_EQ(output(), "ab" + out_path());
}

TEST_F(AskedOutput, RefusedFileDropsTextAndAsksAgain) {
  port.answers = {"", out_path()};
  EXPECT_TRUE(run("proc main() { \"dropped\" \"kept\" }"));
  EXPECT_EQ(port.prompts.size(), 2u);
  EXPECT_EQ(port.messages.front(), "No report was generated.");
  EXPECT_EQ(output(), "kept");
  // outfile and pageout fail when no file is given.
  port.answers = {"", ""};
  EXPECT_FALSE(run("proc main() { outfile() }"));
  EXPECT_FALSE(run("proc main() { pagemode(1, 1) pageout() }"));
}

TEST_F(AskedOutput, FoundThroughTheReportsPath) {
  ScratchDir reports;
  write_file(reports / "existing", "x");
  klreports = reports.path();
  port.answers = {"existing"};
  EXPECT_TRUE(run("proc main() { \"replaced\" }"));
  EXPECT_EQ(read_file(reports / "existing"), "replaced");
}

// A name typed at the prompt may start from the home directory; a file
// that cannot be made is refused with the system's reason, and a file of a
// database directory is never written: the program is asked again.
TEST_F(AskedOutput, HomeReasonsAndDatabaseDirectories) {
  ScratchDir home;
  const char* old_home = std::getenv("HOME");
  const std::string saved = old_home ? old_home : "";
  setenv("HOME", home.path().c_str(), 1);
  port.answers = {"~/report.txt"};
  EXPECT_TRUE(run("proc main() { \"at home\" }")) << shown();
  EXPECT_EQ(read_file(home / "report.txt"), "at home");
  if (old_home) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");

  // Something that looks like a database: a key file and its first index
  // directory.
  mkdir((dir / "db").c_str(), 0755);
  mkdir((dir / "db/aa").c_str(), 0755);
  write_file(dir / "db/key", std::string(12, '\0'));
  write_file(dir / "db/aa/aa", "index");
  port.messages.clear();
  port.answers = {dir / "missing/out", dir / "db/aa/aa", dir / "db/notes", out_path()};
  EXPECT_TRUE(run("proc main() { \"one\" \"two\" \"three\" \"four\" }")) << shown();
  ASSERT_GE(port.messages.size(), 6u) << testing::PrintToString(port.messages);
  EXPECT_EQ(port.messages[0], "Could not open file " + (dir / "missing/out") + " (No such file or directory).");
  EXPECT_EQ(port.messages[1], "No report was generated.");
  for (int i : {2, 4}) {
    EXPECT_NE(port.messages[i].find(" is inside the database directory "), std::string::npos) << port.messages[i];
    EXPECT_EQ(port.messages[i + 1], "No report was generated.");
  }
  EXPECT_EQ(read_file(dir / "db/aa/aa"), "index");
  EXPECT_FALSE(std::filesystem::exists(dir / "db/notes"));
  EXPECT_EQ(output(), "four");
}

// Shows what the output file holds whenever the program prints.
class FileWatchingPort : public ScriptedPort {
 public:
  std::string path;
  std::vector<std::string> seen;
  void stdout_text(std::string_view text) override {
    ScriptedPort::stdout_text(text);
    if (text == "look") seen.push_back(read_file(path));
  }
};

TEST(ReportFile, ReplacedOnlyWhenTheReportClosesIt) {
  ScratchDir dir;
  klprograms = dir.path();
  klreports = dir.path();
  set_output_default({OutputDefault::Kind::file, dir / "out"});
  write_file(dir / "out", "old contents");
  write_file(dir / "prog", "proc main() { \"new\" print(\"look\") set(1, 1) }");
  FileWatchingPort port;
  port.path = dir / "out";
  // The run fails after writing: what it wrote is kept.
  EXPECT_FALSE(interp_program("main", {}, {"prog"}));
  EXPECT_EQ(port.seen, std::vector<std::string>{"old contents"});
  EXPECT_EQ(read_file(dir / "out"), "new");
  set_output_default({});
  klprograms = klreports = ".";
}

}  // namespace
