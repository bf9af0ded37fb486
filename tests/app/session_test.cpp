// The session's pieces that need no terminal: the editor and its edit
// file, and the texts of the record store's errors.
#include "app/session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "btree/btree.h"
#include "common/scratch_dir.h"
#include "common/scripted_port.h"
#include "support/session.h"

namespace {

// Sets an environment variable for one test; an empty value unsets it.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // The old value is copied because setenv or unsetenv may invalidate the pointer from getenv.
    // had_ tells a variable that was set but empty from one that was not set, which old_ alone
    // cannot.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (*value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, and the destructor reads it again, so the name must outlive the
  // object; string literals do.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(Editor, ChosenFromTheEnvironmentInOrder) {
  struct Case {
    const char *kleditor, *ed, *editor, *expect;
  };
  const Case cases[] = {
      {"kle", "ed1", "ed2", "kle"}, {"", "ed1", "ed2", "ed1"},
      {"", "", "ed2", "ed2"},       {"", "", "", "vi"},
  };
  for (const Case& c : cases) {
    // All three are set or unset in every case, so the caller's own environment cannot decide the
    // result. They are put back at the end of each pass.
    EnvVar a("KLEDITOR", c.kleditor), b("ED", c.ed), d("EDITOR", c.editor);
    EXPECT_EQ(choose_editor(), c.expect);
  }
}

TEST(Editor, ShellQuoting) {
  EXPECT_EQ(shell_quote("/tmp/a b"), "'/tmp/a b'");
  // A single quote cannot stand inside single quotes: the quoting is closed, an escaped quote
  // added, and the quoting opened again.
  EXPECT_EQ(shell_quote("it's"), "'it'\\''s'");
  EXPECT_EQ(shell_quote("$(rm -rf x);`y`"), "'$(rm -rf x);`y`'");
}

TEST(Editor, EditFileIsPrivateUniqueAndInTmpdir) {
  ScratchDir dir;
  // Declared after dir, so TMPDIR is restored before dir is destroyed.
  EnvVar tmp("TMPDIR", dir.path().c_str());
  EnvVar ed("KLEDITOR", "cp /some/fixture");
  prepare_editing();
  // Copied, since close_kinloom empties editfile and the name is still needed to check that the
  // file is gone.
  std::string first = editfile;
  ASSERT_EQ(first.rfind(dir.path() + "/", 0), 0u) << first;
  struct stat st{};
  ASSERT_EQ(stat(first.c_str(), &st), 0);
  // The mask drops the file type bits, leaving owner read and write only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(editstr, "cp /some/fixture '" + first + "'");

  std::string second = make_edit_file();
  EXPECT_NE(second, first);
  EXPECT_EQ(stat(second.c_str(), &st), 0);

  close_kinloom();  // removes the edit file (no database is open)
  EXPECT_NE(stat(first.c_str(), &st), 0);
  EXPECT_TRUE(editfile.empty());
}

TEST(Editor, EditFileFallsBackToTmp) {
  EnvVar tmp("TMPDIR", "/nonexistent/dir");
  std::string f = make_edit_file();
  ASSERT_EQ(f.rfind("/tmp/", 0), 0u) << f;
  // This file lies outside any scratch directory, so the test removes it itself.
  unlink(f.c_str());
}

TEST(OpenError, TextForEachCode) {
  struct Case {
    int code;
    const char* text;
  };
  // The last two codes, 9 and 0, share the fallback text.
  const Case cases[] = {
      {1, "Database error -- requested database does not exist."},
      {2, "Database error -- could not open, read or write the key file."},
      {3, "Database error -- could not open, read or write an index file."},
      {4, "Database error -- could not open, read or write a block file."},
      {5, "Database error -- name of database is too long."},
      {6, "The database is already open for writing."},
      {7, "Database error -- the key file's open status is damaged; kinloom -f resets it."},
      {8, "Database error -- the key file is damaged; restore a copy of the database."},
      {9, "Undefined database error -- This can't happen."},
      {0, "Undefined database error -- This can't happen."},
  };
  for (const Case& c : cases) {
    // A new port for each code, as out is compared whole.
    ScriptedPort port;
    bterrno = c.code;
    show_open_error();
    EXPECT_EQ(port.out, c.text) << c.code;
  }
  bterrno = 0;
}

}  // namespace
