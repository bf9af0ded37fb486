// Interrupts and terminations at random moments of an import, an export,
// a browse and a prompt: every run ends with the signal's text, leaves the
// terminal as a shell needs it, and leaves a database that the next
// session opens as it is, with nothing to repair. The moments are random
// within a bounded number of runs; the seed is printed.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

#include "common/import_db.h"
#include "common/scratch_dir.h"
#include "screen/key_file.h"
#include "screen/terminal.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPersons = 20000;  // about a third of a second to load
constexpr int kRuns = 10;

// A GEDCOM file of n persons in pairs with one child each.
std::string many_persons(int n) {
  std::string out = "0 HEAD\n1 CHAR ASCII\n";
  for (int i = 1; i <= n; i++) {
    out += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME Given" + std::to_string(i) + " /Surname" +
           std::to_string(i % 97) + "/\n1 SEX " + (i % 2 ? "M" : "F") + "\n1 BIRT\n2 DATE " +
           std::to_string(1700 + i % 300) + "\n2 PLAC Place " + std::to_string(i % 40) + "\n";
  }
  out += "0 TRLR\n";
  return out;
}

class Interrupts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir;
    file_ = *dir_ / "many.ged";
    write_file(file_, many_persons(kPersons));
    tmpl_ = *dir_ / "tmpl";
    std::string why;
    ASSERT_TRUE(fixture::make_db(tmpl_, file_, &why)) << why;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    seed_ = static_cast<unsigned>(std::time(nullptr)) ^
            static_cast<unsigned>(std::hash<std::string>()(
                ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::printf("seed %u\n", seed_);
    rng_.seed(seed_);
  }

  // One run: a session on a fresh copy of the template, start() brings it
  // to the moment of interest, then after a random wait of at most max_ms
  // the signal comes.
  template <class Start>
  void run(int n, int max_ms, Start start) {
    const int sig = n % 2 ? SIGTERM : SIGINT;
    const std::string text = sig == SIGTERM ? "signal 15:TEMINATE FROM KILL" : "signal 2:INTERRUPT";
    const std::string db = *dir_ / ("db-" + std::to_string(seed_) + "-" + std::to_string(n));
    fs::copy(tmpl_, db, fs::copy_options::recursive);
    const int wait_ms = std::uniform_int_distribution<int>(0, max_ms)(rng_);
    SCOPED_TRACE("run " + std::to_string(n) + ", signal " + std::to_string(sig) + " after " +
                 std::to_string(wait_ms) + " ms");
    {
      Terminal term({"kinloom", db}, 24, 80, {{"KLEDITOR", "true"}}, dir_->path());
      ASSERT_TRUE(term.wait_for("Kinloom -- Main Menu")) << term.screen();
      start(term, db);
      term.wait_for("\x01 nothing shows this", wait_ms);  // reads the screen while waiting
      term.signal(sig);
      EXPECT_EQ(term.wait_exit(10000), 128 + SIGABRT) << term.screen();
      EXPECT_NE(term.screen().find(text), std::string::npos) << term.screen();
      EXPECT_TRUE(term.line_mode());
    }
    // A file saved is whole or not there.
    std::string saved = read_file(db + ".ged");
    if (!saved.empty()) {
      EXPECT_EQ(saved.substr(saved.size() - 7), "0 TRLR\n");
    }
    // The session closed the database before it ended: nothing to repair.
    EXPECT_EQ(open_status(db), 0);
    BTREE bt = openbtree(db, false, true);
    ASSERT_NE(bt, nullptr) << "bterrno " << bterrno;
    EXPECT_FALSE(brepaired(bt));
    std::string why;
    EXPECT_TRUE(checkbtree(bt, &why)) << why;
    EXPECT_TRUE(closebtree(bt));
    fs::remove_all(db);
  }

  static ScratchDir* dir_;
  static std::string file_, tmpl_;
  unsigned seed_ = 0;
  std::mt19937 rng_;
};

ScratchDir* Interrupts::dir_ = nullptr;
std::string Interrupts::file_, Interrupts::tmpl_;

TEST_F(Interrupts, DuringAnImport) {
  for (int n = 0; n < kRuns; n++) {
    run(n, 250, [&](Terminal& term, const std::string&) {
      term.type("ur");
      ASSERT_TRUE(term.wait_for("enter file name:")) << term.screen();
      term.type(file_);
      term.type(Terminal::enter);
    });
  }
}

TEST_F(Interrupts, DuringAnExport) {
  for (int n = 0; n < kRuns; n++) {
    run(n, 20, [&](Terminal& term, const std::string& db) {
      term.type("us");
      ASSERT_TRUE(term.wait_for("enter file name:")) << term.screen();
      term.type(db + ".ged");
      term.type(Terminal::enter);
    });
  }
}

TEST_F(Interrupts, WhileBrowsing) {
  for (int n = 0; n < kRuns; n++) {
    run(n, 300, [&](Terminal& term, const std::string&) {
      term.type("b");
      ASSERT_TRUE(term.wait_for("enter name, key, refn or list:")) << term.screen();
      term.type("I5");
      term.type(Terminal::enter);
      ASSERT_TRUE(term.wait_for("Kinloom -- Person Browse Screen")) << term.screen();
      // Keys keep coming while the signal is on its way.
      for (int i = 0; i < 40; i++) term.type(i % 2 ? "o" : "y");
    });
  }
}

TEST_F(Interrupts, AtAPrompt) {
  for (int n = 0; n < kRuns; n++) {
    run(n, 100, [&](Terminal& term, const std::string&) {
      term.type("b");
      ASSERT_TRUE(term.wait_for("enter name, key, refn or list:")) << term.screen();
      term.type("Given12 /Sur");
    });
  }
}

}  // namespace
