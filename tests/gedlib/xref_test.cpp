// The key allocator and its file.
#include "gedlib/xref.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "btree/file_layer.h"
#include "common/scratch_dir.h"
#include "support/messages.h"
#include "support/strings.h"
#include "support/user_port.h"
#include "tests/common/scripted_port.h"
#include "tests/btree/order_layer.h"
#include "tests/btree/stop_layer.h"
#include "tests/gedlib/scratch_db.h"

namespace {

// Reads the bytes as 32-bit words in the byte order of the machine. Up to three bytes left over at
// the end are dropped, so a test that cares about the exact size checks it separately.
std::vector<std::int32_t> words_of(const std::string& bytes) {
  std::vector<std::int32_t> w(bytes.size() / 4);
  std::memcpy(w.data(), bytes.data(), w.size() * 4);
  return w;
}

std::string bytes_of(const std::vector<std::int32_t>& w) {
  return std::string(reinterpret_cast<const char*>(w.data()), w.size() * 4);
}

// EXPECT_DEATH matches its pattern against the standard error of the dying process, so the fatal
// message has to be sent there to be seen.
struct StderrPort : StdioPort {
  void stdout_text(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
};

class Xrefs : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    initxref();
    ASSERT_TRUE(openxref());
  }
  // Runs also after tests that have closed the allocator themselves, so closexref has to accept a
  // second call.
  void TearDown() override { closexref(); }
  std::string file() const { return read_file(db.path() + "/xrefs"); }
  // Makes the next answers come from what the file holds, not from what the allocator had in
  // memory.
  void reopen() {
    closexref();
    ASSERT_TRUE(openxref());
  }
  // Stores text under key (with or without its '@' signs).
  static void store(const std::string& key, const std::string& text) {
    // The store wants the bare key: "@F1@" has 4 characters, so substr(1, 2) gives "F1".
    ASSERT_TRUE(store_record(key[0] == '@' ? key.substr(1, key.size() - 2) : key, text));
  }
  ScratchDb db;
};

// A store holding persons I1 and I2, the deleted person I3, and family F1;
// the state the allocator makes from it, as its file holds it; and the
// person counted.
class XrefsOfAStore : public Xrefs {
 protected:
  // The records are stored without asking the allocator for numbers, and it is closed at the end.
  // Each test therefore starts with a file that knows none of these records, puts its own file in
  // place or removes it, and opens the allocator itself.
  void SetUp() override {
    Xrefs::SetUp();
    store("I1", "0 @I1@ INDI\n1 NAME A /B/\n");
    store("I2", "0 @I2@ INDI\n1 NAME C /D/\n");
    store("I3", "DELE\n");
    store("F1", "0 @F1@ FAM\n1 HUSB @I1@\n");
    closexref();
  }
  // Five counts come first, for the kinds I, F, E, S and X, then one array for each kind. An array
  // starts with the next new number, followed by the numbers taken back, and its count includes
  // that first word. Here the count 2 for persons covers 4 and 3: I4 is the next new key and I3 is
  // free again. Families have just the next number, 2, and the other kinds have 1.
  const std::vector<std::int32_t> made{2, 1, 1, 1, 1, 4, 3, 2, 1, 1, 1};
  std::string path() const { return db.path() + "/xrefs"; }
};

TEST_F(Xrefs, NewDatabaseFile) {
  EXPECT_EQ(words_of(file()), std::vector<std::int32_t>(10, 1));
  EXPECT_EQ(file().size(), 40u);
  EXPECT_EQ(num_indis(), 0);
}

TEST_F(Xrefs, TakenBackNumbersAreReusedMostRecentFirst) {
  EXPECT_EQ(getixref(), "@I1@");
  EXPECT_EQ(getixref(), "@I2@");
  addixref(1);
  addixref(2);
  EXPECT_EQ(num_indis(), 0);
  EXPECT_EQ(getixref(), "@I2@");
  EXPECT_EQ(getixref(), "@I1@");
  EXPECT_EQ(getixref(), "@I3@");
  EXPECT_EQ(num_indis(), 3);
}

TEST_F(Xrefs, FileLayoutAfterATakeBack) {
  // Five keys make 6 the next number, and the take-back raises the count to 2. The persons in use
  // are the next number less the count, 6 - 2 = 4.
  for (int i = 0; i < 5; ++i) getixref();
  addixref(3);
  EXPECT_EQ(num_indis(), 4);
  EXPECT_EQ(words_of(file()), (std::vector<std::int32_t>{2, 1, 1, 1, 1, 6, 3, 1, 1, 1, 1}));
}

TEST_F(Xrefs, KindsAreSeparateAndInFileOrder) {
  EXPECT_EQ(getfxref(), "@F1@");
  EXPECT_EQ(getexref(), "@E1@");
  EXPECT_EQ(getsxref(), "@S1@");
  EXPECT_EQ(getxxref(), "@X1@");
  EXPECT_EQ(getxxref(), "@X2@");
  addsxref(1);
  EXPECT_EQ(words_of(file()), (std::vector<std::int32_t>{1, 1, 1, 2, 1, 1, 2, 2, 2, 1, 3}));
  EXPECT_EQ(num_fams(), 1);
  EXPECT_EQ(num_evens(), 1);
  EXPECT_EQ(num_sours(), 0);
  EXPECT_EQ(num_othrs(), 2);
}

TEST_F(Xrefs, ManyTakeBacksGrowAndSurviveReopening) {
  // The records matter at the reopening: a file whose numbers are ahead of the store is made
  // again, and the order of the take-backs would be lost. For the same reason each record is
  // deleted before its number is given back.
  for (int i = 0; i < 30; ++i) store(getfxref(), "0 @F@ FAM\n1 HUSB @I1@\n");
  for (int k : {4, 9, 1, 30, 2, 17, 3, 25, 5, 6, 7, 8, 22}) {
    store("F" + std::to_string(k), "DELE\n");
    addfxref(k);
  }
  reopen();
  EXPECT_EQ(num_fams(), 30 - 13);
  // The exact reverse of the order above. A state made again from the store would hand out the
  // lowest number first, so this also shows that the file was kept.
  for (int k : {22, 8, 7, 6, 5, 25, 3, 17, 2, 30, 1, 9, 4})
    EXPECT_EQ(getfxref(), "@F" + std::to_string(k) + "@");
  EXPECT_EQ(getfxref(), "@F31@");
}

TEST_F(Xrefs, FileHoldsTheStateWholeAndBytesBeyondAreIgnored) {
  for (int i = 0; i < 3; ++i) store(getixref(), "DELE\n");
  for (int k = 1; k <= 3; ++k) addixref(k);
  // The persons' array has 4 words and the other four have 1 each: 5 + 4 + 4 = 13 words, or 52
  // bytes. Once the three numbers are issued again the file must shrink to 10 words.
  EXPECT_EQ(file().size(), 52u);
  for (int i = 0; i < 3; ++i) getixref();
  EXPECT_EQ(words_of(file()), (std::vector<std::int32_t>{1, 1, 1, 1, 1, 4, 1, 1, 1, 1}));
  // A file left longer by an earlier state (as earlier builds kept it).
  closexref();
  write_file(db.path() + "/xrefs", file() + bytes_of({7, 8, 9}));
  ASSERT_TRUE(openxref());
  // I1 to I3 are deleted but not listed as taken back, which an open without the forced reset
  // accepts. Had the state been made again, the answer would be I1.
  EXPECT_EQ(getixref(), "@I4@");
}

TEST_F(XrefsOfAStore, AMissingDamagedOrOutOfStepFileIsMadeAgainFromTheStore) {
  struct {
    const char* name;
    std::string bytes;  // "" with missing: no file
    bool missing = false;
  } cases[] = {
      {"missing", "", true},
      {"empty", ""},
      {"short counts", bytes_of({1, 1, 1})},
      {"count of 0", bytes_of({1, 0, 1, 1, 1, 4, 1, 1, 1})},
      {"count far beyond the file", bytes_of({INT32_MAX, 1, 1, 1, 1, 4, 2, 1, 1, 1})},
      {"short arrays", bytes_of({3, 1, 1, 1, 1, 4, 3})},
      {"next number 0", bytes_of({1, 1, 1, 1, 1, 0, 2, 1, 1, 1})},
      {"next number beyond any key", bytes_of({1, 1, 1, 1, 1, INT32_MAX, 2, 1, 1, 1})},
      {"taken back number not below the next", bytes_of({2, 1, 1, 1, 1, 4, 4, 2, 1, 1, 1})},
      {"a number taken back twice", bytes_of({3, 1, 1, 1, 1, 4, 3, 3, 2, 1, 1, 1})},
      // Out of step: ahead of the records (a kill between the two
      // commits of an import), or behind them (next new key in use).
      {"ahead", bytes_of({1, 1, 1, 1, 1, 104, 2, 1, 1, 1})},
      {"behind", bytes_of({1, 1, 1, 1, 1, 2, 2, 1, 1, 1})},
      {"families behind", bytes_of({1, 1, 1, 1, 1, 4, 1, 1, 1, 1})},
      {"taking back a person in use", bytes_of({3, 1, 1, 1, 1, 4, 1, 3, 2, 1, 1, 1})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.missing)
      std::filesystem::remove(path());
    else
      write_file(path(), c.bytes);
    // A new port for each case, so that the single message expected below can only come from this
    // open.
    ScriptedPort port;
    ASSERT_TRUE(openxref());
    EXPECT_EQ(words_of(file()), made);
    EXPECT_EQ(num_indis(), 2);
    EXPECT_EQ(num_fams(), 1);
    EXPECT_EQ(port.messages, std::vector<std::string>{xrfstp});
    // These calls change the file but store no record, so the next case still starts from the same
    // store.
    EXPECT_EQ(getixref(), "@I3@");
    EXPECT_EQ(getixref(), "@I4@");
    closexref();
  }
}

TEST_F(XrefsOfAStore, AReaderCountsFromTheStoreWithoutWriting) {
  std::filesystem::remove(path());
  // BTR is the handle that the allocator works through, so the store is closed and opened again as
  // a reader before openxref looks at it.
  closebtree(BTR);
  BTR = openbtree(db.path(), false, false);
  ASSERT_NE(BTR, nullptr);
  ScriptedPort port;
  ASSERT_TRUE(openxref());
  EXPECT_EQ(num_indis(), 2);
  EXPECT_EQ(num_fams(), 1);
  EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(XrefsOfAStore, TheForcedResetMakesTheStateAgainOnlyWhenItDiffers) {
  // In step, with its numbers taken back in an order of its own: kept.
  write_file(path(), bytes_of({3, 1, 1, 1, 1, 6, 3, 5, 2, 1, 1, 1}));
  store("I4", "0 @I4@ INDI\n1 NAME E /F/\n");
  store("I5", "DELE\n");
  {
    ScriptedPort port;
    ASSERT_TRUE(openxref(true));
    EXPECT_EQ(port.messages, std::vector<std::string>{});
    // The file lists 3 and then 5, and the last in the array goes out first. A state made again
    // would list 5 and then 3 and give I3, so I5 shows that the file's own order was kept.
    EXPECT_EQ(getixref(), "@I5@");
    closexref();
  }
  // A number taken back that the file forgot (one that a kill left
  // issued): made again.
  write_file(path(), bytes_of({1, 1, 1, 1, 1, 6, 2, 1, 1, 1}));
  ScriptedPort port;
  ASSERT_TRUE(openxref(true));
  EXPECT_EQ(port.messages, std::vector<std::string>{xrfstp});
  EXPECT_EQ(num_indis(), 3);
  // The numbers taken back are listed from high to low, so the lowest is issued first.
  EXPECT_EQ(words_of(file()), (std::vector<std::int32_t>{3, 1, 1, 1, 1, 6, 5, 3, 2, 1, 1, 1}));
}

TEST_F(XrefsOfAStore, AKeyThatHoldsARecordIsPassedOver) {
  // In step by every check at the open (I4 has no record), but I5 holds
  // a person that the file does not know of.
  store("I5", "0 @I5@ INDI\n1 NAME E /F/\n");
  write_file(path(), bytes_of({1, 1, 1, 1, 1, 4, 2, 1, 1, 1}));
  ScriptedPort port;
  ASSERT_TRUE(openxref());
  EXPECT_EQ(port.messages, std::vector<std::string>{});
  EXPECT_EQ(getixref(), "@I4@");
  EXPECT_EQ(port.messages, std::vector<std::string>{});
  // The next number is now 5, but I5 holds a person, so it is skipped with a message. The check
  // comes when a number is issued, which is why nothing was reported before.
  EXPECT_EQ(getixref(), "@I6@");
  EXPECT_EQ(port.messages, std::vector<std::string>{strprintf(xrfskp, "I5")});
}

TEST_F(Xrefs, NoWriteGoesThroughALinkPlantedAsTheNewFile) {
  ScratchDir outside;
  const std::string target = outside / "precious";
  write_file(target, "keep me");
  // Writing through this link would overwrite the target, and renaming the link into place would
  // leave xrefs itself a link. The checks below cover both.
  std::filesystem::create_symlink(target, db.path() + "/xrefs.tmp");
  getixref();
  EXPECT_EQ(read_file(target), "keep me");
  EXPECT_EQ(words_of(file()), (std::vector<std::int32_t>{1, 1, 1, 1, 1, 2, 1, 1, 1, 1}));
  EXPECT_FALSE(std::filesystem::is_symlink(db.path() + "/xrefs"));
}

TEST_F(Xrefs, LargestKeyThenFatal) {
  closexref();
  // Puts the store in step with a next number of 9999999. Without this record the file would be
  // ahead of the store and be made again at the open.
  store("I9999998", "0 @I9999998@ INDI\n1 NAME A /B/\n");
  std::vector<std::int32_t> w(10, 1);
  w[5] = MAXKEYNUM;
  write_file(db.path() + "/xrefs", bytes_of(w));
  ASSERT_TRUE(openxref());
  EXPECT_EQ(getixref(), "@I9999999@");
  static StderrPort port;
  EXPECT_DEATH(
      {
        set_user_port(&port);
        getixref();
      },
      "FATAL: xref.cpp: line [0-9]+");
}

TEST_F(Xrefs, ANewStateIsOnDiskBeforeItsName) {
  OrderLayer layer;
  set_file_layer(&layer);
  getixref();
  addixref(1);
  EXPECT_TRUE(syncxref());
  // The layer is a local object, so it has to be taken out before it goes out of scope.
  set_file_layer(nullptr);
  EXPECT_EQ(layer.faults, std::vector<std::string>{});
}

// The words of a state as the allocator reads it (the counts, then the
// arrays), or nothing when the bytes do not hold one.
std::vector<std::int32_t> state_of(const std::string& bytes) {
  std::vector<std::int32_t> w = words_of(bytes);
  if (w.size() < 5) return {};
  std::size_t n = 5;
  for (int k = 0; k < 5; ++k) {
    // An array holds at least its next number, so a count below 1 cannot belong to a state.
    if (w[static_cast<std::size_t>(k)] < 1) return {};
    n += static_cast<std::size_t>(w[static_cast<std::size_t>(k)]);
  }
  if (w.size() < n) return {};
  // Words beyond the arrays are cut off, so a file left longer still compares equal to the state
  // it holds.
  w.resize(n);
  return w;
}

TEST_F(Xrefs, AProcessKilledWhileWritingLeavesTheOldStateOrTheNew) {
  // More numbers taken back than a page holds, so that a state is more
  // than one piece of writing.
  for (int i = 0; i < 1500; ++i) store(getixref(), "0 @I@ INDI\n1 NAME A /B/\n");
  // Leaves 5 + 1201 + 4 = 1210 words, which is 4840 bytes and so more than a page of 4096.
  for (int k = 1; k <= 1200; ++k) {
    store("I" + std::to_string(k), "DELE\n");
    addixref(k);
  }
  closexref();
  ScratchDir keep;
  const std::string tmpl = keep / "db";
  std::filesystem::copy(db.path(), tmpl, std::filesystem::copy_options::recursive);
  ASSERT_EQ(resetbtree(tmpl), ResetResult::ok);  // copied while open for writing
  const std::function<void()> ops[] = {[] { getixref(); }, [] { getfxref(); },
                                       [] { addixref(5000); }, [] { addfxref(1); },
                                       [] { getixref(); }};
  // The states, one after each change.
  ASSERT_TRUE(openxref());
  // Holds the state before the first change and after each one. The parent makes them on its own
  // database, and each child then repeats the same changes on a copy of the same start.
  std::vector<std::vector<std::int32_t>> states{state_of(file())};
  for (const auto& op : ops) {
    op();
    states.push_back(state_of(file()));
  }
  closexref();

  // Each round lets the child get further before StopLayer ends it, until one gets through all the
  // changes and exits with 0.
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    ScratchDir work;
    const std::string copy = work / "db";
    std::filesystem::copy(tmpl, copy, std::filesystem::copy_options::recursive);
    pid_t pid = fork();
    if (pid == 0) {
      // The parent's database is left as it is: the child works on its copy.
      BTR = openbtree(copy, false, true);
      // The code 3 marks a failed start, which the check of the exit code below turns into a test
      // failure. Leaving by _exit keeps the child from running the destructors and TearDown that
      // belong to the parent.
      if (!BTR || !openxref()) _exit(3);
      StopLayer layer(n);
      // Set after the open, so that the stops fall within the changes and not in the opening.
      set_file_layer(&layer);
      for (const auto& op : ops) op();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == StopLayer::kStopped) << code;
    std::vector<std::int32_t> got = state_of(read_file(copy + "/xrefs"));
    EXPECT_NE(std::find(states.begin(), states.end(), got), states.end()) << got.size() << " words";
    if (code == 0) {
      EXPECT_EQ(got, states.back());
      // Guards against a layer that stops nothing: the first child would then finish at once, and
      // no interrupted write would have been tried.
      EXPECT_GT(n, 5);
      break;
    }
  }
}

using XrefsDeathTest = Xrefs;

TEST_F(XrefsDeathTest, Misuse) {
  static StderrPort port;
  set_user_port(&port);
  // Each statement dies in a process of its own, so the allocator here stays open until closexref
  // below, and the two calls after that meet a closed one.
  EXPECT_DEATH(addixref(0), "FATAL: xref.cpp: line [0-9]+");
  EXPECT_DEATH(addfxref(-4), "FATAL: xref.cpp: line [0-9]+");
  EXPECT_DEATH(openxref(), "FATAL: xref.cpp: line [0-9]+");  // already open
  EXPECT_DEATH(initxref(), "FATAL: xref.cpp: line [0-9]+");
  closexref();
  EXPECT_DEATH(getixref(), "FATAL: xref.cpp: line [0-9]+");
  EXPECT_DEATH(addixref(3), "FATAL: xref.cpp: line [0-9]+");
  set_user_port(nullptr);
}

}  // namespace
