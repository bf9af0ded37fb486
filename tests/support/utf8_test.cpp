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
