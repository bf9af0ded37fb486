// A scratch database of persons and families for the tests of navigation,
// sequences and relatives: records are given as GEDCOM text and stored
// under the key of their level-0 line; the record caches are fresh for
// each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "btree/btree.h"
#include "common/scripted_port.h"
#include "gedlib/cache.h"
#include "gedlib/indiseq.h"
#include "gedlib/node.h"
#include "support/session.h"
#include "tests/gedlib/scratch_db.h"

// Shows everything on stderr, so that a death test sees the fatal text.
struct StderrPort : StdioPort {
  void stdout_text(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  void show_message(std::string_view text) override { stdout_text(text); }
};

class NavDb : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    init_caches();
    keyflag = 1;
  }
  void TearDown() override {
    close_caches();
    keyflag = 1;
  }

  // Stores each record (lines separated by '\n', '|' also ends a line)
  // under the key of its first line's cross-reference.
  static void put(std::string text) {
    for (char& c : text)
      if (c == '|') c = '\n';
    if (text.back() != '\n') text += '\n';
    const std::size_t at = text.find('@');
    ASSERT_NE(at, std::string::npos) << text;
    const std::size_t end = text.find('@', at + 1);
    ASSERT_TRUE(store_record(text.substr(at + 1, end - at - 1), text));
  }
  static void put_all(const std::vector<std::string>& records) {
    for (const auto& r : records) put(r);
  }

  // The two families of John Smith: with Mary Jones (married 1920) the
  // children Ann and Bob; with Eve Brown the child Carl.
  static void put_smiths() {
    put_all({
        "0 @I1@ INDI|1 NAME John /Smith/|1 SEX M|1 BIRT|2 DATE 3 MAR 1891|2 PLAC Boston, "
        "Suffolk, Massachusetts|1 FAMS @F1@|1 FAMS @F2@",
        "0 @I2@ INDI|1 NAME Mary /Jones/|1 SEX F|1 FAMS @F1@",
        "0 @I3@ INDI|1 NAME Ann /Smith/|1 SEX F|1 FAMC @F1@",
        "0 @I4@ INDI|1 NAME Bob /Smith/|1 SEX M|1 FAMC @F1@",
        "0 @I5@ INDI|1 NAME Eve /Brown/|1 SEX F|1 FAMS @F2@",
        "0 @I6@ INDI|1 NAME Carl /Smith/|1 SEX M|1 FAMC @F2@",
        "0 @F1@ FAM|1 HUSB @I1@|1 WIFE @I2@|1 MARR|2 DATE 1920|1 CHIL @I3@|1 CHIL @I4@",
        "0 @F2@ FAM|1 HUSB @I1@|1 WIFE @I5@|1 CHIL @I6@",
    });
  }

  // The keys of a sequence, in order.
  static std::vector<std::string> keys(INDISEQ seq) {
    std::vector<std::string> k;
    if (seq)
      for (const auto& el : seq->is_data) k.push_back(el->s_key);
    return k;
  }
  // "key=value" for each element.
  static std::vector<std::string> keyvals(INDISEQ seq) {
    std::vector<std::string> k;
    if (seq)
      for (const auto& el : seq->is_data)
        k.push_back(el->s_key + "=" + std::to_string(el->s_val.as_integer()));
    return k;
  }

  ScratchDb db;
  ScriptedPort port;
};

using Keys = std::vector<std::string>;
