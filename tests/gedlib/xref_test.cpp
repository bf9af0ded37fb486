// The key allocator and its file.
#include "gedlib/xref.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/scratch_dir.h"
#include "support/user_port.h"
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

TEST_F(Xrefs, FileIsNeverTruncated) {
  for (int i = 0; i < 3; ++i) getixref();
  for (int k = 1; k <= 3; ++k) addixref(k);
  std::size_t longest = file().size();
  EXPECT_EQ(longest, 52u);
  for (int i = 0; i < 3; ++i) getixref();
  std::string bytes = file();
  EXPECT_EQ(bytes.size(), longest);
  EXPECT_EQ(words_of(bytes.substr(0, 40)),
            (std::vector<std::int32_t>{1, 1, 1, 1, 1, 4, 1, 1, 1, 1}));
  reopen();  // the bytes beyond are ignored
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
