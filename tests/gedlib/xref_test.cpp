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
#include "support/user_port.h"
#include "tests/btree/order_layer.h"
#include "tests/btree/stop_layer.h"
#include "tests/gedlib/scratch_db.h"

namespace {

std::vector<std::int32_t> words_of(const std::string& bytes) {
  std::vector<std::int32_t> w(bytes.size() / 4);
  std::memcpy(w.data(), bytes.data(), w.size() * 4);
  return w;
}

std::string bytes_of(const std::vector<std::int32_t>& w) {
  return std::string(reinterpret_cast<const char*>(w.data()), w.size() * 4);
}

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
  void TearDown() override { closexref(); }
  std::string file() const { return read_file(db.path() + "/xrefs"); }
  void reopen() {
    closexref();
    ASSERT_TRUE(openxref());
  }
  ScratchDb db;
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
  for (int i = 0; i < 30; ++i) getfxref();
  for (int k : {4, 9, 1, 30, 2, 17, 3, 25, 5, 6, 7, 8, 22}) addfxref(k);
  reopen();
  EXPECT_EQ(num_fams(), 30 - 13);
  for (int k : {22, 8, 7, 6, 5, 25, 3, 17, 2, 30, 1, 9, 4})
    EXPECT_EQ(getfxref(), "@F" + std::to_string(k) + "@");
  EXPECT_EQ(getfxref(), "@F31@");
}

TEST_F(Xrefs, FileHoldsTheStateWholeAndBytesBeyondAreIgnored) {
  for (int i = 0; i < 3; ++i) getixref();
  for (int k = 1; k <= 3; ++k) addixref(k);
  EXPECT_EQ(file().size(), 52u);
  for (int i = 0; i < 3; ++i) getixref();
  EXPECT_EQ(words_of(file()), (std::vector<std::int32_t>{1, 1, 1, 1, 1, 4, 1, 1, 1, 1}));
  // A file left longer by an earlier state (as earlier builds kept it).
  closexref();
  write_file(db.path() + "/xrefs", file() + bytes_of({7, 8, 9}));
  ASSERT_TRUE(openxref());
  EXPECT_EQ(getixref(), "@I4@");
}

TEST_F(Xrefs, OpeningWithoutAFile) {
  closexref();
  std::remove((db.path() + "/xrefs").c_str());
  EXPECT_FALSE(openxref());
  EXPECT_EQ(num_indis(), 0);
}

TEST_F(Xrefs, LargestKeyThenFatal) {
  closexref();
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
    if (w[static_cast<std::size_t>(k)] < 1) return {};
    n += static_cast<std::size_t>(w[static_cast<std::size_t>(k)]);
  }
  if (w.size() < n) return {};
  w.resize(n);
  return w;
}

TEST_F(Xrefs, AProcessKilledWhileWritingLeavesTheOldStateOrTheNew) {
  // More numbers taken back than a page holds, so that a state is more
  // than one piece of writing.
  for (int i = 0; i < 1500; ++i) getixref();
  for (int k = 1; k <= 1200; ++k) addixref(k);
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
  std::vector<std::vector<std::int32_t>> states{state_of(file())};
  for (const auto& op : ops) {
    op();
    states.push_back(state_of(file()));
  }
  closexref();

  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    ScratchDir work;
    const std::string copy = work / "db";
    std::filesystem::copy(tmpl, copy, std::filesystem::copy_options::recursive);
    pid_t pid = fork();
    if (pid == 0) {
      // The parent's database is left as it is: the child works on its copy.
      BTR = openbtree(copy, false, true);
      if (!BTR || !openxref()) _exit(3);
      StopLayer layer(n);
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
      EXPECT_GT(n, 5);
      break;
    }
  }
}

using XrefsDeathTest = Xrefs;

TEST_F(XrefsDeathTest, Misuse) {
  static StderrPort port;
  set_user_port(&port);
  EXPECT_DEATH(addixref(0), "FATAL: xref.cpp: line [0-9]+");
  EXPECT_DEATH(addfxref(-4), "FATAL: xref.cpp: line [0-9]+");
  EXPECT_DEATH(openxref(), "FATAL: xref.cpp: line [0-9]+");  // already open
  EXPECT_DEATH(initxref(), "FATAL: xref.cpp: line [0-9]+");
  closexref();
  EXPECT_DEATH(getixref(), "FATAL: xref.cpp: line [0-9]+");
  EXPECT_DEATH(addixref(3), "FATAL: xref.cpp: line [0-9]+");
  set_user_port(nullptr);
}

TEST_F(XrefsDeathTest, DamagedFile) {
  static StderrPort port;
  closexref();
  const std::string path = db.path() + "/xrefs";
  struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"short counts", bytes_of({1, 1, 1})},
      {"count of 0", bytes_of({1, 0, 1, 1, 1, 1, 1, 1, 1})},
      {"short arrays", bytes_of({3, 1, 1, 1, 1, 1, 1})},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path, c.bytes);
    EXPECT_DEATH(
        {
          set_user_port(&port);
          openxref();
        },
        "FATAL: xref.cpp: line [0-9]+");
  }
}

}  // namespace
