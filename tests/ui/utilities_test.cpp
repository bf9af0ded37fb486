// The key look-ups of the utilities menu against records a session could
// meet: deleted persons, damaged and odd records under person keys.
#include "ui/utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "btree/btree.h"
#include "common/scripted_port.h"
#include "support/messages.h"
#include "tests/gedlib/scratch_db.h"

namespace {

TEST(WhoIsHeShe, OnlyReadablePersonsHaveAKey) {
  ScratchDb db;
  ASSERT_TRUE(db.ok());
  ScriptedPort port;
  ASSERT_TRUE(store_record("I1", "0 @I1@ INDI\n1 NAME Ann /Lee/\n"));
  ASSERT_TRUE(store_record("I2", "DELE\n"));                    // a deleted person
  ASSERT_TRUE(store_record("I3", "0 @I3@ INDI\n1 SEX F\n"));   // no name
  ASSERT_TRUE(store_record("I4", "0 @I4@ INDI\n1 NAME x\n\t?\n"));  // damaged text
  ASSERT_TRUE(store_record("I5", "0 @I5@ NOTE\n1 CONC odd\n"));  // not a person
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"1", "1 - Ann LEE"},
      {"2", "No one in database has key value 2."},
      {"I3", "I3 - NO NAME"},
      {"I4", "No one in database has key value I4."},
      {"I5", "No one in database has key value I5."},
      {"I12345678", "No one in database has key value I12345678."},
  };
  for (const Case& c : cases) {
    port.messages.clear();
    port.answers = {c.typed};
    who_is_he_she();
    EXPECT_EQ(port.messages, std::vector<std::string>{c.shown}) << c.typed;
  }
  port.messages.clear();
  port.answers = {""};
  who_is_he_she();
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(port.prompts.back(), idkey);
}

}  // namespace
