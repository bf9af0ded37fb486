// A scratch database for the tests of the displays and browsing, loaded
// from GEDCOM text, with fresh record caches and identifiers shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "btree/btree.h"
#include "common/gedcom_fixture.h"
#include "common/scratch_dir.h"
#include "common/scripted_port.h"
#include "common/smiths.h"
#include "gedlib/cache.h"
#include "support/session.h"

class FamilyDb : public testing::Test {
 protected:
  void SetUp() override {
    BTR = openbtree(dir_ / "db", true, true);
    ASSERT_TRUE(BTR);
    init_caches();
    keyflag = 1;
  }
  void TearDown() override {
    close_caches();
    keyflag = 1;
    if (BTR) closebtree(BTR);
    BTR = nullptr;
  }

  // Loads GEDCOM text into the database.
  void load(std::string_view text) {
    std::string why;
    ASSERT_TRUE(fixture::load_gedcom_text(dir_ / "in.ged", text, {}, &why)) << why;
  }

  ScratchDir dir_;
  ScriptedPort port;
};
