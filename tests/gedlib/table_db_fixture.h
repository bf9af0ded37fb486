// A fresh database, open for writing as the session's database BTR, for
// the tests of the loaders that read their tables from records.
#pragma once

#include <gtest/gtest.h>

#include "btree/btree.h"
#include "common/scratch_dir.h"
#include "common/scripted_port.h"

class TableDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BTR = openbtree(dir / "db", true, true);
    ASSERT_NE(BTR, nullptr) << "bterrno " << bterrno;
  }
  void TearDown() override {
    if (BTR) closebtree(BTR);
    BTR = nullptr;
  }

  ScratchDir dir;
  ScriptedPort port;
};
