// The kinloom-batch program, run as a script would run it: its usage, its
// output on stdout and stderr, its exit codes, the database accounting,
// progress only on a terminal, and kills at any moment.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/run_batch.h"
#include "gedcom_fixture.h"
#include "support/messages.h"

namespace {

// The keys A, B and F belong to the file only. Loading gives new ones in the order met, so Ann
// becomes I1, Bob I2 and the family F1, as the export test shows.
const char* family_file =
    "0 HEAD\n0 @A@ INDI\n1 NAME Ann /Smith/\n1 FAMS @F@\n0 @B@ INDI\n1 NAME Bob /Smith/\n"
    "1 FAMS @F@\n0 @F@ FAM\n1 HUSB @B@\n1 WIFE @A@\n0 TRLR\n";

const char* usage_text =
    "usage: kinloom-batch DATABASE import [--strict] FILE\n"
    "       kinloom-batch DATABASE export FILE\n"
    "       kinloom-batch DATABASE stats\n"
    "       kinloom-batch DATABASE report PROGRAM [OUTPUT]\n"
    "       kinloom-batch DATABASE check\n"
    "       kinloom-batch --help\n";

// The program runs with the scratch directory as its working directory, so a plain name such as
// "db" in the arguments and path("db") in the test mean the same place.
class Batch : public ::testing::Test {
 protected:
  Ran batch(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return run_batch(args, dir.path(), env);
  }
  std::string path(const std::string& name) const { return dir / name; }
  ScratchDir dir;
};

TEST_F(Batch, WrongUsage) {
  // The cases cover missing and surplus arguments, an unknown command, an unknown option, and
  // --strict given to a command that does not take it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"db"}, {"db", "import"}, {"db", "stats", "x"},
        {"db", "check", "x"}, {"db", "export", "a", "b"}, {"db", "load", "f"}, {"--help", "x"},
        {"db", "import", "--mend", "f"}, {"db", "export", "--strict", "f"}}) {
    Ran r = batch(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, usage_text);
    EXPECT_EQ(r.out, "");
  }
  // Some of these lines name an import into db, so this also shows that the arguments are judged
  // before a database is made.
  EXPECT_FALSE(std::filesystem::exists(path("db")));
}

TEST_F(Batch, Help) {
  Ran r = batch({"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("kinloom-batch DATABASE import [--strict] FILE"), std::string::npos);
  EXPECT_NE(r.out.find("kinloom-batch DATABASE check\n      Checks"), std::string::npos);
  EXPECT_NE(r.out.find("Exit status"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

TEST_F(Batch, ImportCreatesTheDatabaseThenStatsAndExport) {
  write_file(path("in.ged"), family_file);
  Ran r = batch({"db", "import", "in.ged"});
  EXPECT_EQ(r.code, 0);
  // The notice of a new database goes to stderr, which leaves stdout to the report of the import.
  EXPECT_EQ(r.err, "Created the Kinloom database `db'.\n");
  // The counts appear twice because the file is read in two passes: the first checks it, and the
  // second adds the records once no error was found.
  EXPECT_EQ(r.out,
            "Checking GEDCOM file in.ged for errors.\n"
            "      2 Persons\n      1 Families\n      0 Events\n      0 Sources\n      0 Others\n"
            "      0 Errors\n      0 Warnings\n\n"
            "No errors; adding records to database.\n"
            "      2 Persons\n      1 Families\n      0 Events\n      0 Sources\n      0 Others\n"
            "Added (2P, 1F, 0S, 0E, 0X) records from file `in.ged'.\n");
  // The log is made only when there is something to put in it.
  EXPECT_FALSE(std::filesystem::exists(path("err.log")));

  r = batch({"db", "stats"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "Database `db' contains (2P, 1F, 0S, 0E, 0X) records.\n");
  EXPECT_EQ(r.err, "");

  r = batch({"db", "export", "out.ged"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "Saving database in `db' in file `out.ged'.\n\n"
            "      2 Persons\n      1 Families\n      0 Events\n      0 Sources\n      0 Others\n"
            "Database `db' has been saved in `out.ged'.\n");
  std::string out = read_file(path("out.ged"));
  // The comparison starts at the first record with a key, which skips the header. Records come out
  // in key order, F1 before I1 and I2, although the file had the family last.
  EXPECT_EQ(out.substr(out.find("0 @")),
            "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n0 @I1@ INDI\n1 NAME Ann /Smith/\n1 FAMS @F1@\n"
            "0 @I2@ INDI\n1 NAME Bob /Smith/\n1 FAMS @F1@\n0 TRLR\n");
}

TEST_F(Batch, CheckSaysWhetherTheDatabaseIsSound) {
  write_file(path("in.ged"), family_file);
  ASSERT_EQ(batch({"db", "import", "in.ged"}).code, 0);
  Ran r = batch({"db", "check"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "The database `db' is sound: 3 records and 2 index records checked.\n");
  EXPECT_EQ(r.err, "");

  // Bob's record loses its family, behind the program's back.
  BTREE bt = openbtree(path("db"), false, true);
  ASSERT_NE(bt, nullptr);
  // This writes straight to the tree and replaces Bob's record with one that has no FAMS line. F1
  // still names him as HUSB, so the link is now held on one side only.
  ASSERT_TRUE(addrecord(bt, str2rkey("I2"), "0 @I2@ INDI\n1 NAME Bob /Smith/\n"));
  // The tree must be closed before the program runs, because a database open for writing is
  // refused to others.
  closebtree(bt);
  r = batch({"db", "check"});
  EXPECT_EQ(r.code, 1);
  // A problem found is a result, so it is told on stdout and only the exit code changes. The
  // totals stay at 3 and 2, since Bob's record was replaced and his name is the same.
  EXPECT_EQ(r.out,
            "I2: 0 FAMS line(s) for F1, but F1 has 1 HUSB or WIFE line(s) for I2.\n"
            "The database `db' has 1 problem(s): 3 records and 2 index records checked.\n");
  EXPECT_EQ(r.err, "");
  // A database that is not there.
  r = batch({"nodb", "check"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(std::filesystem::exists(path("nodb")));
}

TEST_F(Batch, NotesOfDroppedRecordsFollowTheRowsShownBeforeThem) {
  // F links no person and, not mending, the last person has no name: both
  // are dropped when loading, each with a note.
  write_file(path("in.ged"), "0 @A@ INDI\n1 NAME Ann /Smith/\n0 @F@ FAM\n1 MARR\n0 @B@ INDI\n");
  // A dropped record counts neither as an error nor as a warning, so even a strict import goes on
  // and ends with 0.
  Ran r = batch({"db", "import", "--strict", "in.ged"});
  EXPECT_EQ(r.code, 0);
  // The check counts 2 persons and 1 family as they stand in the file. Loading then shows its
  // rows, the two notes, and the rows again with what was kept, which is Ann alone.
  EXPECT_EQ(r.out,
            "Checking GEDCOM file in.ged for errors.\n"
            "      2 Persons\n      1 Families\n      0 Events\n      0 Sources\n      0 Others\n"
            "      0 Errors\n      0 Warnings\n\n"
            "No errors; adding records to database.\n"
            "      0 Persons\n      0 Families\n      0 Events\n      0 Sources\n      0 Others\n"
            "FAM record has no INDI references; record ignored.\n"
            "Missing NAME line in INDI record; record ignored.\n"
            "      1 Persons\n      0 Families\n      0 Events\n      0 Sources\n      0 Others\n"
            "Added (1P, 0F, 0S, 0E, 0X) records from file `in.ged'.\n");
}

TEST_F(Batch, ARefusedFileLeavesTheDatabaseAsItWas) {
  write_file(path("in.ged"), family_file);
  ASSERT_EQ(batch({"db", "import", "in.ged"}).code, 0);
  // X names a family that the file does not define, which is the one error counted below.
  write_file(path("bad.ged"), "0 @X@ INDI\n1 NAME A\n1 FAMS @nowhere@\n0 TRLR\n");
  Ran r = batch({"db", "import", "bad.ged"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("      1 Errors (see log file `err.log')\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n\nBecause of errors the GEDCOM file was not loaded.\n"), std::string::npos);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(path("err.log")), "Error: Family nowhere is referred to but not defined.\n");
  // The totals are still those of the first import: person X was not added, although its own
  // record could be read.
  EXPECT_EQ(batch({"db", "stats"}).out, "Database `db' contains (2P, 1F, 0S, 0E, 0X) records.\n");
}

TEST_F(Batch, ProblemsAreMendedUnlessStrict) {
  const std::string file =
      "0 HEAD\n1 CHAR ANSEL\n0 _ROOT\n0 @A@ INDI\n1 SEX F\n1 FAMS @F@\n0 @F@ FAM\n"
      "1 WIFE @A@\n1 HUSB @VOID@\n0 TRLR\n";
  write_file(path("in.ged"), file);
  Ran r = batch({"db", "import", "--strict", "in.ged"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(read_file(path("err.log")),
            "Error: Line 3: The record defined here has no key.\n"
            "Error: Line 4: Person defined here has no name.\n"
            "Error: Person VOID is referred to but not defined.\n");
  // The strict import left nothing behind, so the second import below starts from a new database
  // too.
  EXPECT_FALSE(std::filesystem::exists(path("db")));

  r = batch({"db", "import", "in.ged"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("      3 Warnings (see log file `err.log')\n"), std::string::npos) << r.out;
  // The 1X is the _ROOT record, kept under a new key. The family stays as well, since its WIFE
  // line still links it to a person.
  EXPECT_NE(r.out.find("Added (1P, 1F, 0S, 0E, 1X) records"), std::string::npos) << r.out;
  // The log holds the warnings of this run alone; the errors of the strict run before it are gone.
  EXPECT_EQ(read_file(path("err.log")),
            "Warning: Line 3: The record defined here has no key; it was kept under a new key.\n"
            "Warning: Line 4: Person defined here has no name; it was kept with an empty NAME line.\n"
            "Warning: Line 9: This HUSB line points to no record (@VOID@); it was taken out with its "
            "sub-lines.\n");
  EXPECT_EQ(batch({"db", "stats"}).out, "Database `db' contains (1P, 1F, 0S, 0E, 1X) records.\n");
}

TEST_F(Batch, ARefusedImportLeavesNoDatabaseItMade) {
  write_file(path("bad.ged"), "0 @I1@ INDI\n1 NAME A\n1 FAMS @F9@\n0 TRLR\n");
  Ran r = batch({"new", "import", "bad.ged"});
  EXPECT_EQ(r.code, 1);
  // The database is made before the file is checked, so a refusal has to take it away again, and
  // both steps are told.
  EXPECT_EQ(r.err,
            "Created the Kinloom database `new'.\n"
            "The database `new', made for this import, was removed again.\n");
  EXPECT_NE(r.out.find("Because of errors the GEDCOM file was not loaded.\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path("new")));
  // An empty directory made a database is left as it was found.
  std::filesystem::create_directory(path("empty"));
  // Here the directory was there before the import, so only what the import put into it may be
  // removed.
  EXPECT_EQ(batch({"empty", "import", "bad.ged"}).code, 1);
  EXPECT_TRUE(std::filesystem::is_directory(path("empty")));
  EXPECT_TRUE(std::filesystem::is_empty(path("empty")));
}

TEST_F(Batch, FailuresGoToStandardError) {
  // Unlike import, stats and export do not create a database that is missing.
  Ran r = batch({"nodb", "stats"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Database error -- requested database does not exist.\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(std::filesystem::exists(path("nodb")));
  r = batch({"nodb", "export", "x.ged"});
  EXPECT_EQ(r.code, 1);
  // The database is opened before the output file, so a failed export leaves no empty file.
  EXPECT_FALSE(std::filesystem::exists(path("x.ged")));

  // A file that cannot be read makes no database.
  r = batch({"db", "import", "missing.ged"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Could not open file missing.ged (No such file or directory).\n");
  // A directory exists and can be opened for reading, so it needs a refusal of its own besides the
  // one for a missing file.
  r = batch({"db", "import", "."});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, ". is not a plain file; it cannot be loaded.\n");
  // Both failed imports named db, so the input is examined before the database is made.
  EXPECT_FALSE(std::filesystem::exists(path("db")));
  write_file(path("in.ged"), family_file);
  ASSERT_EQ(batch({"db", "import", "in.ged"}).code, 0);
  r = batch({"db", "export", "no/dir/x.ged"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "Could not open file no/dir/x.ged (No such file or directory). "
            "The database was not saved.\n");

  // A directory that holds other things is not made a database.
  std::filesystem::create_directory(path("home"));
  // One foreign file is enough for a refusal, whereas the empty directory in the test before this
  // one was accepted.
  write_file(path("home/notes.txt"), "mine\n");
  r = batch({"home", "import", "in.ged"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Database error -- could not open, read or write the key file.\n");
  EXPECT_FALSE(std::filesystem::exists(path("home/key")));
}

TEST_F(Batch, SameAccountingAsTheProgram) {
  write_file(path("in.ged"), family_file);
  ASSERT_EQ(batch({"db", "import", "in.ged"}).code, 0);
  // Someone reading: stats and export may read too, import may not write.
  BTREE reader = openbtree(path("db"), false, false);
  // The test process itself holds the database open for reading while the programs below run
  // beside it.
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(batch({"db", "stats"}).code, 0);
  EXPECT_EQ(batch({"db", "export", "out.ged"}).code, 0);
  Ran r = batch({"db", "import", "in.ged"});
  EXPECT_EQ(r.code, 1);
  // The count is 1 and not 3, because stats and export took themselves off it when they ended.
  EXPECT_EQ(r.err, "The database is already opened for read access by 1 users.\n  Try again later.\n");
  // The refused import must not disturb the count either, or the reader's own place in it would be
  // lost.
  EXPECT_EQ(bostat(reader), 1);
  closebtree(reader);
  // Someone writing: nothing else.
  BTREE writer = openbtree(path("db"), false, true);
  ASSERT_NE(writer, nullptr);
  r = batch({"db", "stats"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "The database is already open for writing.\n");
  closebtree(writer);
  // Once the writer has closed, the database opens again with its contents unchanged.
  EXPECT_EQ(batch({"db", "stats"}).out, "Database `db' contains (2P, 1F, 0S, 0E, 0X) records.\n");
}

TEST_F(Batch, TheDatabaseIsFoundThroughKldatabases) {
  std::filesystem::create_directory(path("dbs"));
  write_file(path("in.ged"), family_file);
  ASSERT_EQ(run_batch({"dbs/fam", "import", path("in.ged")}, dir.path()).code, 0);
  // The variable holds directories separated by colons. The first one does not exist, so the
  // search has to go on to dbs, and the report uses the name as it was given.
  Ran r = batch({"fam", "stats"}, {"KLDATABASES=" + path("none") + ":" + path("dbs")});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "Database `fam' contains (2P, 1F, 0S, 0E, 0X) records.\n");
}

// Runs the batch on a pseudo-terminal; all it wrote there.
std::string run_on_terminal(const std::vector<std::string>& args, const std::string& cwd) {
  int master = -1;
  // In the child, forkpty makes the new terminal its stdin, stdout and stderr; the parent reads
  // what is written there through master.
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    // _exit leaves at once, so this copy of the test process does not run the exit handlers or
    // flush the buffers it shares with its parent.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);  // only stderr stays on the terminal
    // execv takes an array of non-const pointers ended by a null one, with the program's name
    // first. The strings in args stay alive until the new program replaces this one.
    std::vector<char*> argv{const_cast<char*>("kinloom-batch")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(batch_binary().c_str(), argv.data());
    _exit(127);
  }
  std::string seen;
  char buf[4096];
  // Reading goes on until the child is gone, and only then is it waited for. Waiting first could
  // hang, since a child that fills the terminal's buffer blocks until someone reads.
  for (;;) {
    ssize_t r = read(master, buf, sizeof buf);
    if (r <= 0) break;  // EIO once the child has gone
    seen.append(buf, static_cast<std::size_t>(r));
  }
  close(master);
  waitpid(pid, nullptr, 0);
  return seen;
}

TEST_F(Batch, ProgressOnlyOnATerminal) {
  write_file(path("big.ged"), people_file(40000));
  std::string seen = run_on_terminal({"db", "import", "big.ged"}, dir.path());
  EXPECT_NE(seen.find("Checking: "), std::string::npos) << seen;
  EXPECT_NE(seen.find("Loading: "), std::string::npos) << seen;
  // The escape sequence clears the rest of the line, so a shorter progress text leaves nothing of
  // a longer one behind it.
  EXPECT_NE(seen.find("%\033[K"), std::string::npos);
  EXPECT_NE(seen.find(" records, "), std::string::npos);
  // Not on a pipe: stderr holds only the line of the new database.
  Ran r = batch({"db2", "import", "big.ged"});
  EXPECT_EQ(r.code, 0);
  // The comparison is exact, so a single byte of progress on the pipe would fail it.
  EXPECT_EQ(r.err, "Created the Kinloom database `db2'.\n");
}

// Killed at any moment, the next open repairs the database by itself;
// interrupted or terminated, the import ends in order and leaves nothing
// to repair. Either way the database is sound and holds all of the file
// or none of it.
TEST_F(Batch, KilledOrInterruptedAtAnyMomentTheDatabaseOpensSound) {
  const int persons = 20000;
  write_file(path("big.ged"), people_file(persons));
  struct Moment {
    int sig;
    int ms;
  };
  // Where a delay falls depends on the speed of the machine: before the database is made, during
  // the import or after its end. The checks below therefore accept each of these outcomes.
  const Moment moments[] = {{SIGKILL, 0},  {SIGKILL, 5},  {SIGKILL, 20}, {SIGKILL, 60},
                            {SIGKILL, 150}, {SIGKILL, 400}, {SIGINT, 5},  {SIGINT, 60},
                            {SIGTERM, 20}, {SIGTERM, 150}};
  for (auto [sig, ms] : moments) {
    SCOPED_TRACE(std::to_string(sig) + " after " + std::to_string(ms) + " ms");
    // Each moment has a database of its own, so none starts from what an earlier kill left behind.
    std::string db = path("db" + std::to_string(sig) + "-" + std::to_string(ms));
    pid_t pid = fork();
    if (pid == 0) {
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      // This call must not return, or the child would go on through the loop as a second copy of
      // the test.
      exec_batch({db, "import", "big.ged"}, dir.path());
    }
    usleep(static_cast<useconds_t>(ms) * 1000);
    // A child that has already ended keeps its process number until waitpid collects it, so a late
    // signal cannot reach another process.
    kill(pid, sig);
    int status;
    waitpid(pid, &status, 0);
    if (!std::filesystem::exists(db + "/key")) continue;  // killed before it made the database
    // The program catches SIGINT and SIGTERM, cleans up and then aborts, so the status shows
    // SIGABRT and not the signal that was sent.
    const bool in_order = sig != SIGKILL && WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
    if (sig != SIGKILL) {
      // Ended in order (abort after the clean-up), or done before the signal.
      EXPECT_TRUE(in_order || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    }
    // Opening is what repairs a database after a kill, so this has to succeed before the contents
    // can be judged.
    BTREE bt = openbtree(db, false, true);
    ASSERT_NE(bt, nullptr) << "bterrno " << bterrno;
    if (in_order) {
      // Only an orderly end promises that no repair was needed. After SIGKILL either answer is
      // right, so nothing is asked.
      EXPECT_FALSE(brepaired(bt));
    }
    std::string why;
    EXPECT_TRUE(checkbtree(bt, &why)) << why;
    std::size_t n = 0;
    // The comparison adds 1 for each key that begins with I, which counts the persons and passes
    // over other records.
    for (const auto& [key, text] : all_records(bt)) n += key[0] == 'I';
    // A number between 0 and 20000 would mean that part of the file had been stored.
    EXPECT_TRUE(n == 0 || n == persons) << n;
    // Write access is given up here so that the check below can open the same database from
    // another process.
    closebtree(bt);
    // Records, links, indexes and keys agree; killed while the database
    // was being made, it may still lack a complete file xrefs.
    const Ran check = batch({db, "check"});
    if (check.code != 0) {
      EXPECT_EQ(check.code, 1);
      // The first line of the report must be the one about xrefs, and the total must be 1, so any
      // other problem still fails the test.
      EXPECT_EQ(check.out.substr(0, check.out.find('\n')), chkxrf) << check.out;
      EXPECT_NE(check.out.find("has 1 problem(s)"), std::string::npos) << check.out;
    }
  }
}

}  // namespace
