// Sequences: elements, sorts, uniqueness, set algebra and display strings.
#include "gedlib/indiseq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gedlib/name.h"
#include "gedlib/name_index.h"
#include "gedlib/nav.h"
#include "gedlib/refn_index.h"
#include "support/strings.h"
#include "tests/gedlib/nav_db.h"

namespace {

// A caller's value that counts how many of its kind are alive.
struct Counted : SeqObject {
  // Tells how many Counted objects exist at the moment. The count is shared by the whole program,
  // so a test that reads it should first check that it stands at zero.
  static int alive;
  long n;
  explicit Counted(long v) : n(v) { ++alive; }
  ~Counted() override { --alive; }
  long as_integer() const override { return n; }
};
int Counted::alive = 0;

// The object is held by a shared pointer, so copies of the returned value refer to the same
// Counted, and it dies when the last holder lets go.
SeqValue counted(long v) { return SeqValue(std::make_shared<Counted>(v)); }

// A sequence of the keys with the given names (no record lookups).
IndiseqPtr seq_of(const std::vector<std::pair<std::string, std::string>>& els) {
  // The values run 1, 2, 3 in the order given, so sorting by value brings back the order of
  // appending. Duplicates are kept, because the last argument skips the test. Give a person key a
  // name here: with an empty one append_indiseq would take the name from the person's record.
  IndiseqPtr seq = create_indiseq();
  long v = 0;
  for (const auto& [key, name] : els) append_indiseq(seq.get(), key, name, ++v, true);
  return seq;
}

// Copies the names out in the present order of the sequence, so the result stays as it was when a
// later sort or deletion changes the sequence.
std::vector<std::string> names(INDISEQ seq) {
  std::vector<std::string> n;
  for (const auto& el : seq->is_data) n.push_back(el->s_nam);
  return n;
}

class Seq : public NavDb {};

// The duplicate test needs three things at once: a person key, an empty name and false as the last
// argument. Each append below changes one of them.
TEST_F(Seq, AppendingTestsDuplicatesOnlyWhenAskedWithoutAName) {
  put_all({"0 @I1@ INDI|1 NAME Ann /Smith/|1 NAME Nan /Smith/", "0 @I2@ INDI|1 SEX F"});
  IndiseqPtr seq = create_indiseq();
  append_indiseq(seq.get(), "I1", "", {}, false);
  append_indiseq(seq.get(), "I1", "", {}, false);  // a duplicate: not appended
  EXPECT_EQ(keys(seq.get()), (Keys{"I1"}));
  // Passing a name skips the duplicate test even though the last argument is false. That is how
  // one person can stand in a sequence under several names.
  append_indiseq(seq.get(), "I1", "Nan /Smith/", {}, false);
  append_indiseq(seq.get(), "I1", "", {}, true);
  EXPECT_EQ(keys(seq.get()), (Keys{"I1", "I1", "I1"}));
  // The first and third elements were given no name and took the first NAME line of the record.
  // The second kept the name it was given.
  EXPECT_EQ(names(seq.get()), (Keys{"Ann /Smith/", "Nan /Smith/", "Ann /Smith/"}));
  // Other keys get no name, and no duplicate test.
  append_indiseq(seq.get(), "F3", "Some /Name/", {}, false);
  // The same key again, with no name and with false, is still appended, so the size becomes 3 + 2
  // = 5. The name passed for F3 on the line before is dropped.
  append_indiseq(seq.get(), "F3", "", {}, false);
  EXPECT_EQ((*seq)[3].s_nam, "");
  EXPECT_EQ(seq->is_size(), 5);
  // A person without a name line gets no name; empty keys and null
  // sequences do nothing.
  append_indiseq(seq.get(), "I2", "", {}, false);
  EXPECT_EQ((*seq)[5].s_nam, "");
  append_indiseq(seq.get(), "", "x", {}, true);
  EXPECT_EQ(seq->is_size(), 6);
  namesort_indiseq(seq.get());  // no name sorts as the surname "____", after letters
  // The three nameless elements tie as names and fall back on the key number, so I2 comes before
  // both elements of F3.
  EXPECT_EQ(keys(seq.get()), (Keys{"I1", "I1", "I1", "I2", "F3", "F3"}));
  EXPECT_EQ(append_indiseq(nullptr, "I1", "", {}, true), nullptr);
}

// The key test over many keys: after the keys are indexed, appends (with
// repeats), reordering and deleting keep it right.
TEST_F(Seq, KeyTestsOverManyKeys) {
  IndiseqPtr seq = create_indiseq();
  // Appends the 1500 odd keys I1 to I2999. The name is given so that no record is looked up.
  for (int i = 1; i <= 3000; i += 2) append_indiseq(seq.get(), "I" + std::to_string(i), "A /B/", {}, true);
  EXPECT_TRUE(in_indiseq(seq.get(), "I1"));
  // Appends the even keys out of order: 3001 gives 3001 % 3000 + 1 = 2, then 2999 gives 3000, and
  // so on down to 3, which gives 4. They arrive after the first key test, so that test's index has
  // to take them in.
  for (int i = 3001; i >= 2; i -= 2) append_indiseq(seq.get(), "I" + std::to_string(i % 3000 + 1), "A /B/", {}, true);
  // I1 is now in the sequence twice, which must not change the answer for it or for other keys.
  append_indiseq(seq.get(), "I1", "A /B/", {}, true);
  keysort_indiseq(seq.get());
  int found = 0;
  // I1 to I3000 are present and I3001 to I6000 are not, so exactly 3000 must be found. A key
  // wrongly reported as present would raise the count.
  for (int i = 1; i <= 6000; ++i) found += in_indiseq(seq.get(), "I" + std::to_string(i)) ? 1 : 0;
  EXPECT_EQ(found, 3000);
  EXPECT_FALSE(in_indiseq(seq.get(), "F1"));
  EXPECT_FALSE(in_indiseq(seq.get(), "I"));
  // I2999 was appended once, so deleting it must make the key test fail for it, while its
  // neighbour I2998 is still found.
  EXPECT_TRUE(delete_indiseq(seq.get(), "I2999", "", 0));
  EXPECT_FALSE(in_indiseq(seq.get(), "I2999"));
  EXPECT_TRUE(in_indiseq(seq.get(), "I2998"));
}

TEST_F(Seq, CapacityGrowsThreefold) {
  IndiseqPtr seq = create_indiseq();
  EXPECT_EQ(seq->is_max, 20);
  std::vector<int> maxes;
  for (int i = 1; i <= 200; ++i) {
    append_indiseq(seq.get(), strprintf("F%d", i), "", {}, true);
    // Notes the capacity only when it changes. 200 elements do not fit in 20, 60 or 180, so the
    // last step is 540.
    if (maxes.empty() || maxes.back() != seq->is_max) maxes.push_back(seq->is_max);
  }
  EXPECT_EQ(maxes, (std::vector<int>{20, 60, 180, 540}));
}

TEST_F(Seq, SortsAndTheirFlags) {
  IndiseqPtr seq = seq_of({{"I12", "John /Smith/"}, {"I5", "Ann /Brown/"}, {"I3", "John /Smith/"},
                           {"I7", "John /Adams/"}, {"I100", "/Smith/"}, {"I9", "Jo /Smith/"}});
  EXPECT_EQ(seq->is_flags, 0);
  namesort_indiseq(seq.get());
  // Surnames come first: Adams, Brown, then Smith. Among the Smiths the one without a given name
  // has the initial '$' and leads, "Jo" comes before "John", and the two equal names are ordered
  // by key number, 3 before 12.
  EXPECT_EQ(keys(seq.get()), (Keys{"I7", "I5", "I100", "I9", "I3", "I12"}));
  EXPECT_EQ(seq->is_flags, NAMESORT);
  // Sorting by name leaves the key number in s_pri, here 7 for I7.
  EXPECT_EQ((*seq)[0].s_pri, 7);
  keysort_indiseq(seq.get());
  EXPECT_EQ(keys(seq.get()), (Keys{"I3", "I5", "I7", "I9", "I12", "I100"}));
  // Each sort replaces the flag of the sort before it, since the sequence has just one order at a
  // time. UNIQUED is separate and survives a later sort, as the value sort below shows.
  EXPECT_EQ(seq->is_flags, KEYSORT);
  unique_indiseq(seq.get());
  EXPECT_EQ(seq->is_flags, KEYSORT | UNIQUED);
  valuesort_indiseq(seq.get());  // the order of appending
  EXPECT_EQ(keys(seq.get()), (Keys{"I12", "I5", "I3", "I7", "I100", "I9"}));
  EXPECT_EQ(seq->is_flags, VALUESORT | UNIQUED);
  append_indiseq(seq.get(), "I1", "Zed /Zulu/", 0, true);
  // An append clears both the order flag and UNIQUED, since the new element may break either.
  EXPECT_EQ(seq->is_flags, 0);
}

// The name sort orders exactly as namecmp does, ties by key number.
TEST_F(Seq, NameSortFollowsNamecmp) {
  const char* pieces[] = {"John", "john", "J", "Ann", "/Smith/", "/smith/", "/", "/Smith",
                          "Jr", "", "  ", "/Brown/", "$", "/ Smith/", "Ann-Marie", "/Smith Jones/",
                          "Jo\x01", "/Smith\x02/", "J!", "/Smi/"};
  const unsigned npieces = sizeof pieces / sizeof pieces[0];
  std::vector<std::string> all;
  unsigned seed = 1;
  // A fixed seed makes the names the same in every run, so a failure can be repeated. The shift
  // takes the upper bits, because the low bits of such a generator repeat after short cycles.
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  IndiseqPtr seq = create_indiseq();
  for (int i = 1; i <= 3000; ++i) {
    std::string name;
    // Joins one to four pieces. Each adds a blank, so the name is never empty and append_indiseq
    // takes none from a record.
    for (unsigned k = next() % 4 + 1; k > 0; --k) name += std::string(pieces[next() % npieces]) + " ";
    // 3000 elements share at most 500 keys, so equal names with equal key numbers can occur as
    // well.
    append_indiseq(seq.get(), strprintf("I%u", next() % 500 + 1), name, {}, true);
  }
  std::vector<std::pair<std::string, int>> expect;
  for (const auto& el : seq->is_data) expect.emplace_back(el->s_nam, key_number(el->s_key));
  // A stable sort, because names that differ only in their blanks can compare as equal and may
  // also share a key number. The texts are compared below, so namesort_indiseq must leave such
  // elements in their order of appending.
  std::stable_sort(expect.begin(), expect.end(), [](const auto& a, const auto& b) {
    int r = namecmp(a.first, b.first);
    return r != 0 ? r < 0 : a.second < b.second;
  });
  namesort_indiseq(seq.get());
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(seq->is_size(), static_cast<int>(expect.size()));
  for (int i = 0; i < seq->is_size(); ++i) {
    ASSERT_EQ((*seq)[i].s_nam, expect[static_cast<std::size_t>(i)].first) << i;
    ASSERT_EQ((*seq)[i].s_pri, expect[static_cast<std::size_t>(i)].second) << i;
  }
}

TEST_F(Seq, SortingTwiceSortsOnceUntilTheNextAppend) {
  IndiseqPtr seq = seq_of({{"I2", "B /B/"}, {"I1", "A /A/"}});
  namesort_indiseq(seq.get());
  EXPECT_EQ(keys(seq.get()), (Keys{"I1", "I2"}));
  (*seq)[0].s_nam = "Z /Z/";  // unseen: the sequence is marked sorted
  namesort_indiseq(seq.get());
  EXPECT_EQ(keys(seq.get()), (Keys{"I1", "I2"}));
  append_indiseq(seq.get(), "I3", "C /C/", 0, true);
  namesort_indiseq(seq.get());
  // The append cleared the flag, so this sort does run and sees the changed name: B, C, then Z,
  // which is I1.
  EXPECT_EQ(keys(seq.get()), (Keys{"I2", "I3", "I1"}));
}

TEST_F(Seq, KeysSortByNumberWithoutTheirLetter) {
  IndiseqPtr seq = seq_of({{"I10", "a"}, {"I9", "b"}, {"I100", "c"}, {"F9", ""}});
  keysort_indiseq(seq.get());
  // I9 and F9 both count as 9 and keep the order in which they were appended.
  EXPECT_EQ(keys(seq.get()), (Keys{"I9", "F9", "I10", "I100"}));
  unique_indiseq(seq.get());  // I9 and F9 count as one key
  EXPECT_EQ(keys(seq.get()), (Keys{"I9", "I10", "I100"}));
}

TEST_F(Seq, ValuesSortAsIntegers) {
  IndiseqPtr seq = create_indiseq();
  append_indiseq(seq.get(), "I1", "a", 30, true);
  append_indiseq(seq.get(), "I2", "b", counted(-5), true);
  append_indiseq(seq.get(), "I3", "c", SeqValue(), true);
  append_indiseq(seq.get(), "I4", "d", counted(20), true);
  valuesort_indiseq(seq.get());
  // The integers compared are -5, 0, 20 and 30. An empty value counts as 0, and an object is asked
  // for its number through as_integer.
  EXPECT_EQ(keys(seq.get()), (Keys{"I2", "I3", "I4", "I1"}));
}

TEST_F(Seq, UniqueKeepsTheFirstOfEachKey) {
  IndiseqPtr seq = seq_of({{"I5", "x"}, {"I2", "y"}, {"I5", "z"}});
  EXPECT_EQ(unique_indiseq(seq.get()), seq.get());
  // The input was not sorted, so unique_indiseq first sorts it by key. The sort keeps equal keys
  // in order, which is why the I5 that remains is the one named "x".
  EXPECT_EQ(keys(seq.get()), (Keys{"I2", "I5"}));
  EXPECT_EQ((*seq)[1].s_nam, "x");
  IndiseqPtr empty = create_indiseq();
  unique_indiseq(empty.get());
  // An empty sequence is left without flags, neither sorted nor unique.
  EXPECT_EQ(empty->is_flags, 0);
  EXPECT_EQ(unique_indiseq(nullptr), nullptr);
}

TEST_F(Seq, UnionIntersectionDifference) {
  put_all({"0 @I1@ INDI|1 NAME One /A/", "0 @I2@ INDI|1 NAME Two /A/",
           "0 @I3@ INDI|1 NAME Three /A/"});
  IndiseqPtr one = create_indiseq(), two = create_indiseq();
  // I3 is put in twice with different values and with a name that its record does not have. The
  // results show which value is kept and where the name comes from.
  append_indiseq(one.get(), "I3", "stale name", 31, true);
  append_indiseq(one.get(), "I1", "", 11, true);
  append_indiseq(one.get(), "I3", "", 32, true);
  append_indiseq(two.get(), "I2", "", 22, true);
  append_indiseq(two.get(), "I3", "", 33, true);

  IndiseqPtr u = union_indiseq(one.get(), two.get());
  // For a key in both operands the first one's element wins: I3 has 31, not 33. The 32 was already
  // gone, since each operand is made unique first and keeps its first element of a key.
  EXPECT_EQ(keyvals(u.get()), (Keys{"I1=11", "I2=22", "I3=31"}));
  EXPECT_EQ(names(u.get()), (Keys{"One /A/", "Two /A/", "Three /A/"}));  // taken afresh
  EXPECT_EQ(u->is_flags, KEYSORT | UNIQUED);
  EXPECT_EQ((*u)[2].s_pri, 3);
  // Both inputs are left sorted by key and unique.
  EXPECT_EQ(keyvals(one.get()), (Keys{"I1=11", "I3=31"}));
  EXPECT_EQ(one->is_flags, KEYSORT | UNIQUED);
  EXPECT_EQ(keyvals(two.get()), (Keys{"I2=22", "I3=33"}));

  IndiseqPtr i = intersect_indiseq(one.get(), two.get());
  // The value again comes from the first operand, 31 and not 33.
  EXPECT_EQ(keyvals(i.get()), (Keys{"I3=31"}));
  EXPECT_EQ(i->is_flags, KEYSORT | UNIQUED);
  IndiseqPtr d = difference_indiseq(one.get(), two.get());
  EXPECT_EQ(keyvals(d.get()), (Keys{"I1=11"}));
  IndiseqPtr d2 = difference_indiseq(two.get(), one.get());
  EXPECT_EQ(keyvals(d2.get()), (Keys{"I2=22"}));

  IndiseqPtr empty = create_indiseq();
  // An empty operand is a valid set and gives an ordinary result. A null one, further down, makes
  // the result null.
  EXPECT_EQ(keys(union_indiseq(empty.get(), two.get()).get()), (Keys{"I2", "I3"}));
  EXPECT_EQ(intersect_indiseq(one.get(), empty.get())->is_size(), 0);
  EXPECT_EQ(keys(difference_indiseq(one.get(), empty.get()).get()), (Keys{"I1", "I3"}));
  // Both operands may be the same sequence.
  EXPECT_EQ(keys(union_indiseq(one.get(), one.get()).get()), (Keys{"I1", "I3"}));
  EXPECT_EQ(union_indiseq(nullptr, two.get()), nullptr);
  EXPECT_EQ(intersect_indiseq(one.get(), nullptr), nullptr);
  EXPECT_EQ(difference_indiseq(nullptr, nullptr), nullptr);
}

TEST_F(Seq, ElementsByIndex) {
  IndiseqPtr seq = seq_of({{"I1", "A /B/"}, {"F2", ""}});
  std::string_view key = "x", name = "x";
  EXPECT_TRUE(element_indiseq(seq.get(), 0, &key, &name));
  EXPECT_EQ(key, "I1");
  EXPECT_EQ(name, "A /B/");
  EXPECT_TRUE(element_indiseq(seq.get(), 1, &key, &name));
  EXPECT_EQ(key, "F2");
  EXPECT_EQ(name, "");
  for (int bad : {2, -1}) {
    // Puts back a known text before each bad index, to show that a failed call empties both
    // outputs and does not leave the old values in them.
    key = name = "x";
    EXPECT_FALSE(element_indiseq(seq.get(), bad, &key, &name));
    EXPECT_EQ(key, "");
    EXPECT_EQ(name, "");
  }
  EXPECT_FALSE(element_indiseq(nullptr, 0, &key, &name));
}

TEST_F(Seq, DeletingElements) {
  IndiseqPtr seq = seq_of({{"I1", "A /B/"}, {"I2", "C /D/"}, {"I1", "E /F/"}, {"F1", ""}});
  // The order is now I1 "A /B/", I1 "E /F/", F1, I2. The first three tie on the number 1 and keep
  // their order of appending.
  keysort_indiseq(seq.get());
  EXPECT_FALSE(delete_indiseq(seq.get(), "F1", "", 0));  // not a person key
  EXPECT_FALSE(delete_indiseq(seq.get(), "I1", "X /Y/", 0));
  EXPECT_FALSE(delete_indiseq(seq.get(), "I9", "", 0));
  // With a name given, both key and name must match, so the second I1 goes and the first stays.
  EXPECT_TRUE(delete_indiseq(seq.get(), "I1", "E /F/", 0));
  EXPECT_EQ(names(seq.get()), (Keys{"A /B/", "", "C /D/"}));
  EXPECT_EQ(seq->is_flags, KEYSORT);  // removing keeps the order flags
  // An empty key means that the index chooses the element. F1, which cannot be deleted by its key,
  // goes this way.
  EXPECT_TRUE(delete_indiseq(seq.get(), "", "", 1));
  EXPECT_EQ(keys(seq.get()), (Keys{"I1", "I2"}));
  // Two elements are left, so 2 is just past the end.
  EXPECT_FALSE(delete_indiseq(seq.get(), "", "", 2));
  EXPECT_FALSE(delete_indiseq(seq.get(), "", "", -1));
  // The key decides here, and the index 5 is ignored although it is out of range.
  EXPECT_TRUE(delete_indiseq(seq.get(), "I1", "", 5));
  EXPECT_EQ(keys(seq.get()), (Keys{"I2"}));
  EXPECT_FALSE(delete_indiseq(nullptr, "I2", "", 0));
}

TEST_F(Seq, RenamingTakesTheCurrentName) {
  put("0 @I1@ INDI|1 NAME Old /Name/");
  IndiseqPtr seq = create_indiseq();
  append_indiseq(seq.get(), "I1", "", {}, true);
  append_indiseq(seq.get(), "I2", "Other /One/", {}, true);
  append_indiseq(seq.get(), "I1", "Alias /Name/", {}, true);
  // Changes the cached tree in place. NAME is the first line of the record, so it is the first
  // child. I2 has no record here and must keep the name it was given.
  key_to_indi("I1")->n_child->n_val = "New /Name/";  // as an edit leaves it
  rename_indiseq(seq.get(), "I1");
  // Both elements of I1 get the record's name, including the one that was filed under an alias.
  EXPECT_EQ(names(seq.get()), (Keys{"New /Name/", "Other /One/", "New /Name/"}));
  rename_indiseq(seq.get(), "F1");  // nothing for other keys
  rename_indiseq(nullptr, "I1");
}

TEST_F(Seq, CopiesShareValuesAndValuesLiveWhileHeld) {
  ASSERT_EQ(Counted::alive, 0);
  {
    IndiseqPtr seq = seq_of({{"I1", "A /B/"}});
    append_indiseq(seq.get(), "I2", "C /D/", counted(7), true);
    (*seq)[1].s_prn = "shown";
    namesort_indiseq(seq.get());
    IndiseqPtr copy = copy_indiseq(seq.get());
    // A copy starts without flags, even though its elements stand in sorted order. The display
    // strings are not carried over either.
    EXPECT_EQ(copy->is_flags, 0);
    EXPECT_EQ(keys(copy.get()), keys(seq.get()));
    EXPECT_EQ(names(copy.get()), names(seq.get()));
    EXPECT_EQ((*copy)[1].s_prn, "");
    // The two elements point to the same object, so copying a sequence makes no second Counted.
    EXPECT_EQ((*copy)[1].s_val.obj, (*seq)[1].s_val.obj);
    EXPECT_EQ((*copy)[0].s_val.num, 1);
    remove_indiseq(std::move(seq), true);
    EXPECT_EQ(Counted::alive, 1);  // the copy still holds it
    EXPECT_EQ((*copy)[1].s_val.as_integer(), 7);
    // Removes the I1 element. The remaining I2 holds the Counted until the copy goes out of scope
    // at the end of this block.
    delete_indiseq(copy.get(), "", "", 0);
    EXPECT_EQ((*copy)[0].s_key, "I2");
  }
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(copy_indiseq(nullptr), nullptr);
}

TEST_F(Seq, DisplayStrings) {
  put_smiths();
  IndiseqPtr persons = create_indiseq();
  // For a person the integer value names a family: 1 stands for F1, and 0 for none.
  append_indiseq(persons.get(), "I1", "", 1, true);  // with the family F1
  append_indiseq(persons.get(), "I3", "", 0, true);
  format_indiseq(persons.get(), false, true);
  EXPECT_EQ((*persons)[0].s_prn, "John SMITH, m. 1920. (I1) (F1)");
  EXPECT_EQ((*persons)[1].s_prn, "Ann SMITH (I3)");
  // Formatting again replaces the earlier strings. With false as the last argument the birth is
  // shown in place of the marriage, and the family key is left out.
  format_indiseq(persons.get(), false, false);
  EXPECT_EQ((*persons)[0].s_prn, "John SMITH, b. 1891, Massachusetts. (I1)");

  put("0 @F3@ FAM|1 WIFE @I5@|1 MARR|2 DATE 1931");
  IndiseqPtr fams = create_indiseq();
  // For a family the value is the number of the spouse to show, so 2 gives I2. With 0 the text
  // says that the spouse is unknown, even though F3 has a wife.
  append_indiseq(fams.get(), "F1", "", 2, true);  // spouse I2
  append_indiseq(fams.get(), "F3", "", 0, true);  // no spouse
  format_indiseq(fams.get(), true, false);
  EXPECT_EQ((*fams)[0].s_prn, "Mary JONES, m. 1920. (I2) (F1)");
  EXPECT_EQ((*fams)[1].s_prn, "Spouse unknown, m. 1931. (F3)");
  format_indiseq(nullptr, false, false);
}

// Large sequences, sorted, reverse-sorted and all equal: each sort gives
// the right order (a sort that went quadratic on them would not finish).
TEST_F(Seq, LargeOrderedInputs) {
  const int n = 200000;
  for (bool reverse : {false, true}) {
    IndiseqPtr seq = create_indiseq();
    for (int i = 1; i <= n; ++i) {
      const int k = reverse ? n + 1 - i : i;
      // Key number and value are both k, so after either sort the element at index i must have i +
      // 1.
      append_indiseq(seq.get(), strprintf("F%d", k), "", k, true);
    }
    keysort_indiseq(seq.get());
    // Checks each 997th element, about 200 of them, which keeps the check short.
    for (int i = 0; i < n; i += 997) ASSERT_EQ((*seq)[i].s_pri, i + 1);
    // Clears the order flags so that the next sort starts as on an unsorted sequence.
    seq->is_flags = 0;
    valuesort_indiseq(seq.get());
    for (int i = 0; i < n; i += 997) ASSERT_EQ((*seq)[i].s_val.num, i + 1);
  }
  IndiseqPtr same = create_indiseq();
  for (int i = 1; i <= n; ++i) append_indiseq(same.get(), strprintf("F%d", i), "", 5, true);
  valuesort_indiseq(same.get());
  EXPECT_EQ((*same)[n - 1].s_key, strprintf("F%d", n));  // stable among equals
}

TEST_F(Seq, LargeNameSorts) {
  const int n = 100000;
  for (bool reverse : {false, true}) {
    IndiseqPtr seq = create_indiseq();
    for (int i = 0; i < n; ++i) {
      const int k = reverse ? n - 1 - i : i;
      // The zeros in front make the order of the texts the same as the order of the numbers.
      // Without them "S10" would come before "S9".
      append_indiseq(seq.get(), strprintf("I%d", k + 1), strprintf("A /S%07d/", k), {}, true);
    }
    namesort_indiseq(seq.get());
    for (int i = 0; i < n; i += 997) ASSERT_EQ((*seq)[i].s_pri, i + 1);
  }
}

}  // namespace

namespace {

class Search : public NavDb {
 protected:
  // Stores the person and files its names and its first reference.
  static void person(int i, const std::vector<std::string>& nms, const std::string& refn = "") {
    std::string text = strprintf("0 @I%d@ INDI", i);
    for (const auto& n : nms) text += "|1 NAME " + n;
    if (!refn.empty()) text += "|1 REFN " + refn;
    put(text);
    // The searches go by what is filed, not by the stored records, so each name has to be filed as
    // well.
    for (const auto& n : nms) add_name(n, strprintf("I%d", i));
    if (!refn.empty()) add_refn(refn, strprintf("I%d", i));
  }
  // Deletes the person as the program does: its record becomes the
  // deletion mark and its tree leaves the cache (its names and reference
  // stay filed here).
  static void delete_person(const std::string& key) {
    // The tree is fetched first, while the record still holds a person, because it is needed for
    // freeing at the end.
    NODE tree = key_to_indi(key);
    ASSERT_TRUE(store_record(key, "DELE\n"));
    // The tree must leave the cache before its nodes are freed, or a later lookup of the key could
    // return freed memory.
    remove_indi_cache(key);
    free_nodes(tree);
  }
  static void put_smiths_and_smyths() {
    person(1, {"John /Smith/", "Johnny /Smith/"});
    // Both names of I1 match a search for "J /Smith/", which shows whether a search gives a person
    // once or once for each name.
    person(2, {"/Smith/"});
    person(3, {"John /Smyth/"});
    person(4, {"Adam /Smith/"});
    person(5, {"Jane /Smith/"});
    person(6, {"Ann /Brown/"});
  }
};

TEST_F(Search, ByName) {
  put_smiths_and_smyths();
  // Each person once; sorted by name.
  EXPECT_EQ(keys(name_to_indiseq("J /Smith/").get()), (Keys{"I5", "I1"}));
  EXPECT_EQ(names(name_to_indiseq("J /Smith/").get()), (Keys{"Jane /Smith/", "John /Smith/"}));
  // Smith and Smyth are filed under the same name key, but the letters of the search name must
  // also occur in the filed one, so I1 and I5 are not found.
  EXPECT_EQ(keys(name_to_indiseq("John /Smyth/").get()), (Keys{"I3"}));
  EXPECT_EQ(keys(name_to_indiseq("I6").get()), (Keys{"I6"}));  // a key
  // A search without a result gives null, not an empty sequence, so callers must test for it.
  EXPECT_EQ(name_to_indiseq("Zed /Nobody/"), nullptr);
  EXPECT_EQ(name_to_indiseq(""), nullptr);
  IndiseqPtr seq = name_to_indiseq("John /Smith/");
  EXPECT_EQ(seq->is_flags & NAMESORT, NAMESORT);
}

TEST_F(Search, BySurnameAlone) {
  put_smiths_and_smyths();
  IndiseqPtr seq = name_to_indiseq("*/Smith/");
  // A name starting with '*' is searched by surname alone, and here each matching name gets its
  // own element, so I1 appears twice. I2 leads because it has no given name. Smyth is left out.
  EXPECT_EQ(keys(seq.get()), (Keys{"I2", "I4", "I5", "I1", "I1"}));
  EXPECT_EQ(names(seq.get()),
            (Keys{"/Smith/", "Adam /Smith/", "Jane /Smith/", "John /Smith/", "Johnny /Smith/"}));
  // The text between the star and the surname is ignored.
  EXPECT_EQ(keys(name_to_indiseq("*Whoever /Smith/").get()), keys(seq.get()));
  EXPECT_EQ(name_to_indiseq("*/Jones/"), nullptr);
}

TEST_F(Search, ByReference) {
  person(1, {"Zoe /Able/"}, "ref-1");
  person(2, {"Al /Able/"}, "ref-1");
  person(3, {"Bo /Able/"}, "ref-2");
  put("0 @F1@ FAM|1 REFN ref-1");
  add_refn("ref-1", "F1");
  // F1 has the same reference but is not a person, so it is left out. The result is sorted by
  // name: Al, then Zoe. The case of a reference counts, as the search for REF-1 below shows.
  EXPECT_EQ(keys(refn_to_indiseq("ref-1").get()), (Keys{"I2", "I1"}));
  EXPECT_EQ(refn_to_indiseq("ref-3"), nullptr);
  EXPECT_EQ(refn_to_indiseq("REF-1"), nullptr);
  EXPECT_EQ(refn_to_indiseq(""), nullptr);
  // A deleted person keeps its reference filed; the search passes it over.
  delete_person("I2");
  EXPECT_EQ(keys(refn_to_indiseq("ref-1").get()), (Keys{"I1"}));
  delete_person("I3");
  // The one person with this reference is deleted, so nothing remains and the result is null.
  EXPECT_EQ(refn_to_indiseq("ref-2"), nullptr);
}

}  // namespace
