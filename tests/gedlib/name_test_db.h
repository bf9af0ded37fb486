// A fresh database in a scratch directory, open for writing as the
// session's database (BTR) for the length of one test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "btree/btree.h"
#include "common/scratch_dir.h"

class ScratchDatabase {
 public:
  ScratchDatabase() {
    BTR = openbtree(dir_ / "db", true, true);
    EXPECT_NE(BTR, nullptr) << "the scratch database does not open";
  }
  ~ScratchDatabase() {
    if (BTR) closebtree(BTR);
    BTR = nullptr;
  }
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;

  // Stores a record under its key, as database text.
  static void put(std::string_view key, std::string_view text) {
    ASSERT_TRUE(store_record(key, text));
  }

 private:
  ScratchDir dir_;
};

