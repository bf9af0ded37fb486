/*
 * Checks soundex, which gives a letter and three digits, or Z999 where no code can be made.
 */
#include <gtest/gtest.h>

#include <string>

#include "gedlib/name.h"

namespace {

struct Case {
  const char* in;
  const char* code;
};

// The first letter's own digit suppresses nothing, so Lloyd keeps a 4 for its second l. An h
// separates equal digits: Ashcraft gives 2 twice.
TEST(Soundex, Codes) {
  const Case cases[] = {
      {"Smith", "S530"},    {"Lee", "L000"},      {"Jackson", "J250"},
      {"Tymczak", "T522"},  {"Lloyd", "L430"},    {"Pfister", "P123"},
      {"Ashcraft", "A226"}, {"smith", "S530"},    {"Robert", "R163"},
      {"Rupert", "R163"},   {"Gutierrez", "G362"}, {"A", "A000"},
      // Only three digits are produced, whatever follows.
      {"Bcdlmr", "B234"},
      // Digits, blanks and punctuation separate equal digits like vowels.
      {"Ab1b", "A110"},     {"Smith ", "S530"},   {"O'Brien", "O165"},
      {"____", "Z999"},     {"", "Z999"},
  };
  for (const Case& c : cases) EXPECT_EQ(soundex(c.in), c.code) << c.in;
}

TEST(Soundex, LengthLimit) {
  // 512 characters is the longest name coded; the run of m gives a single 5.
  std::string s512 = "S" + std::string(511, 'm');
  EXPECT_EQ(soundex(s512), "S500");
  EXPECT_EQ(soundex(s512 + "m"), "Z999");
}

TEST(Soundex, NonAsciiBytesHaveNoDigit) {
  EXPECT_EQ(soundex("M\xfcller"), "M460");
  EXPECT_EQ(soundex("\xc9mile").size(), 4u);
}

}  // namespace
