// Helpers shared by the record store's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "btree/btree_impl.h"
#include "common/scratch_dir.h"
#include "support/strings.h"
#include "support/user_port.h"

// A user port whose standard-output text goes to stderr, where death
// tests look.
struct StderrPort : StdioPort {
  void stdout_text(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
};
inline StderrPort stderr_port;

// A record of some length whose bytes depend on its key and a version.
inline std::string record_for(const std::string& key, int len, int version = 0) {
  std::string s;
  s.reserve(static_cast<std::size_t>(len));
  std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(version);
  for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  for (int i = 0; i < len; i++) {
    h = h * 1103515245u + 12345u;
    s += static_cast<char>(h >> 24);
  }
  return s;
}

// Keys that sort as they are numbered: "R0000001", ...
inline std::string seq_key(int i) { return strprintf("R%07d", i); }

inline std::int32_t int32_at(const std::string& bytes, std::size_t off) {
  std::int32_t v;
  std::memcpy(&v, bytes.data() + off, 4);
  return v;
}
inline std::int16_t int16_at(const std::string& bytes, std::size_t off) {
  std::int16_t v;
  std::memcpy(&v, bytes.data() + off, 2);
  return v;
}

// A database created in a scratch directory, open for writing.
class BtreeTest : public ::testing::Test {
 protected:
  void SetUp() override { reopen(true); }
  void TearDown() override { close(); }

  std::string dbdir() const { return dir_ / "db"; }
  void reopen(bool create = false) {
    close();
    bt = openbtree(dbdir(), create, true);
    ASSERT_NE(bt, nullptr) << "bterrno " << bterrno;
  }
  void close() {
    if (bt) {
      EXPECT_TRUE(closebtree(bt));
    }
    bt = nullptr;
  }
  void add(const std::string& key, const std::string& rec) {
    ASSERT_TRUE(addrecord(bt, str2rkey(key), rec));
  }
  std::string get(const std::string& key) { return getrecord(bt, str2rkey(key)); }
  void expect_sound() {
    std::string why;
    EXPECT_TRUE(checkbtree(bt, &why)) << why;
  }
  // A file of the database, once what is pending is merged into the tree.
  std::string file(const std::string& rel) {
    merge_pending(bt);
    return read_file(dbdir() + "/" + rel);
  }

  ScratchDir dir_;
  BTREE bt = nullptr;
};
