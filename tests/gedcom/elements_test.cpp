// The label table of the import: every label is found again as itself,
// whatever its form, and no label gets two elements, however the tables
// behind it are chosen and grown.
#include "gedcom/elements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/strings.h"

namespace {

TEST(ElementTable, EveryFormOfLabelIsItsOwn) {
  // Labels that share a number or letters are distinct; leading zeros,
  // numbers past any table, long prefixes and odd characters are kept as
  // given.
  const std::vector<std::string> labels = {
      "I12",  "I012", "F12",  "i12",   "IF12",  "IFX12", "I",        "12",       "I1 2",
      "I12a", "I0",   "SR40", "S",     "@I1@",  "",      "I9999999", "I99999999", "I4294967296",
      "X1",   "Xx1",  "xX1",  "Z67108863", "Z67108864", "I12345678901234567890"};
  ElementTable t;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    bool added = false;
    EXPECT_EQ(t.find_or_add(labels[i], 0, static_cast<int>(i), &added), static_cast<int>(i))
        << labels[i];
    EXPECT_TRUE(added) << labels[i];
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(t.find(labels[i]), static_cast<int>(i)) << labels[i];
    EXPECT_EQ(t.label(static_cast<int>(i)), labels[i]);
    EXPECT_EQ(t[static_cast<int>(i)].line, static_cast<int>(i));
    bool added = true;
    EXPECT_EQ(t.find_or_add(labels[i], 1, 0, &added), static_cast<int>(i)) << labels[i];
    EXPECT_FALSE(added);
  }
  EXPECT_EQ(t.find("I13"), -1);
  EXPECT_EQ(t.find("I99999998"), -1);
  EXPECT_EQ(t.size(), static_cast<int>(labels.size()));
}

TEST(ElementTable, ANumberFarAheadIsFoundOnceTheTableReachesIt) {
  // I200000 comes long before the table of I reaches so far, and is kept
  // aside; when the numbers below it fill in, it is still one element.
  ElementTable t;
  t.find_or_add("I5", 0, 1);
  const int far = t.find_or_add("I200000", 0, 2);
  for (int i = 1; i <= 250000; ++i) t.find_or_add(strprintf("I%d", i), 0, 3);
  EXPECT_EQ(t.find("I200000"), far);
  EXPECT_EQ(t.size(), 250000);
  EXPECT_EQ(t.find("I250000"), 249999);
  EXPECT_EQ(t.label(t.find("I123456")), "I123456");
  t.clear();
  EXPECT_EQ(t.size(), 0);
  EXPECT_EQ(t.find("I5"), -1);
  EXPECT_EQ(t.find("I200000"), -1);
}

TEST(ElementTable, LabelsAreMadeAgainFromTheirFormAndNumber) {
  // Labels of the usual form keep no text: each is made again, also after
  // more were added, with its letters and leading zeros as given; forms
  // past the number the table can tell apart, and numbers too scattered
  // for its tables, are kept as text and found all the same.
  struct Case {
    const char* name;
    std::vector<std::string> labels;
  };
  std::vector<Case> cases = {
      {"one form, and leading zeros", {"I1", "I2", "I01", "I001", "I0", "I00", "I10", "I0010"}},
      {"two letters and cases", {"SR1", "sr1", "Sr1", "I1", "F1", "S1", "E1", "X1"}},
  };
  Case forms{"more forms than a byte numbers", {}};
  for (char a = 'A'; a <= 'Z'; ++a)
    for (char b = 'a'; b <= 'k'; ++b) forms.labels.push_back(std::string{a, b} + "7");
  cases.push_back(forms);
  Case scattered{"scattered numbers", {}};
  for (int i = 1; i <= 400; ++i) scattered.labels.push_back(strprintf("P%d", i * 99991 % 60000000));
  cases.push_back(scattered);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementTable t;
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      ASSERT_EQ(t.find_or_add(c.labels[i], 0, 1), static_cast<int>(i)) << c.labels[i];
      // Asked as soon as made: the labels made before are made again.
      EXPECT_EQ(t.label(static_cast<int>(i)), c.labels[i]);
      EXPECT_EQ(t.label(0), c.labels[0]);
    }
    t.forget_labels();
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      EXPECT_EQ(t.find(c.labels[i]), static_cast<int>(i)) << c.labels[i];
      EXPECT_EQ(t.label(static_cast<int>(i)), c.labels[i]);
    }
  }
}

}  // namespace
