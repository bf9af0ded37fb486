// A scratch database for the tests of the displays and browsing, loaded
// from GEDCOM text, with fresh record caches and identifiers shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "btree/btree.h"
#include "common/import_db.h"
#include "common/scratch_dir.h"
#include "common/scripted_port.h"
#include "common/smiths.h"
#include "gedcom/import.h"
#include "gedlib/cache.h"
#include "gedlib/xref.h"
#include "support/session.h"

class FamilyDb : public testing::Test {
 protected:
  void SetUp() override {
    BTR = openbtree(dir_ / "db", true, true);
    ASSERT_TRUE(BTR);
    initxref();
    ASSERT_TRUE(openxref());
    init_caches();
    keyflag = 1;
  }
  void TearDown() override {
    close_caches();
    keyflag = 1;
    closexref();
    if (BTR) closebtree(BTR);
    BTR = nullptr;
  }

  // Imports GEDCOM text into the database.
  void load(std::string_view text) {
    std::string why;
    ASSERT_TRUE(fixture::import_text(dir_ / "in.ged", text, &why)) << why;
  }
  // The key the import gave to a label of the text imported last ("I12"),
  // and its record.
  static std::string key(std::string_view label) { return rmvat(translate_key(label)); }
  static NODE indi(std::string_view label) { return key_to_indi(key(label)); }
  static NODE fam(std::string_view label) { return key_to_fam(key(label)); }

  ScratchDir dir_;
  ScriptedPort port;
};
