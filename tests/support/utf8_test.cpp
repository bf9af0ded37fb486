#include <gtest/gtest.h>

#include <string>

#include "support/strings.h"

TEST(Utf8PrefixLen, CutsOnCharacterBoundaries) {
  struct Case {
    std::string text;
    std::size_t max, expect;
  };
  const Case cases[] = {
      {"abc", 5, 3},
      {"abc", 2, 2},
      {"a\xc3\xa5" "b", 2, 1},             // å would be split
      {"a\xc3\xa5" "b", 3, 3},
      {"\xe6\x9d\x8e\xe5\xb0\x8f", 4, 3},  // two CJK characters
      {"\xf0\x9f\x98\x80x", 3, 0},         // a four-byte character
      {"\x80\x80\x80\x80\x80", 3, 3},      // not UTF-8: cut as bytes
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_prefix_len(c.text, c.max), c.expect) << c.text;
}

TEST(ValidUtf8, AcceptsWellFormedTextOnly) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ASCII", true},
      {"\xc3\xa5 \xe6\x9d\x8e \xf0\x9f\x98\x80", true},  // two, three and four bytes
      {"\xf4\x8f\xbf\xbf", true},                         // U+10FFFF
      {"\xe5", false},                                    // Latin-1 å
      {"a\x80" "b", false},                               // a stray continuation byte
      {"\xc3", false},                                    // cut short
      {"\xe6\x9d", false},
      {"\xc0\xaf", false},                                // overlong '/'
      {"\xe0\x80\xaf", false},
      {"\xed\xa0\x80", false},                            // a surrogate
      {"\xf4\x90\x80\x80", false},                        // beyond U+10FFFF
      {"\xff", false},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_utf8(c.text), c.valid) << c.text;
}
