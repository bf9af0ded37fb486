// The labels of a GEDCOM file being imported: one element for every
// cross-reference label met in the file, made by the validation pass and
// read by the loading pass (the new database key of each label).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/flat_index.h"

// Kind codes of records and elements.
inline constexpr int KIND_INDI = 0;
inline constexpr int KIND_FAM = 1;
inline constexpr int KIND_SOUR = 2;
inline constexpr int KIND_EVEN = 3;
inline constexpr int KIND_OTHR = 4;
inline constexpr int KIND_REFD = 5;  // referred to, kind not yet known
inline constexpr int KIND_HEAD = 6;  // record state inside HEAD and TRLR

// One label. Fields as the import uses them:
//   type   kind code 0 to 5
//   sex    persons: 1 SEX M, 2 SEX F, 4 named as father or husband, 8 as
//          mother or wife (new person elements start with 3); recorded only
//   male   persons: FATH lines in the person's record; families: HUSB lines
//   fmle   persons: MOTH lines; families: WIFE lines
//   line   line number of the record's level-0 line; 0 while the label has
//          only been referred to (kind 5: the line of the first reference)
//   named  persons: the record has a NAME line
//   linked families: the record has a HUSB, WIFE or CHIL line
//   newnum the number of the database key given in the loading pass (its
//          letter follows from the kind); 0 until given
struct ELMNT {
  std::int8_t type = KIND_REFD;
  std::uint8_t sex = 0;
  bool named = false;
  bool linked = false;
  int male = 0;
  int fmle = 0;
  int line = 0;
  int newnum = 0;
  std::uint32_t key_off = 0;  // the label, in the table's text
  std::uint32_t key_len = 0;
};

// The elements in creation order, and the index of each label. Labels are
// kept in one text and found through a FlatIndex, so a file of a million
// persons costs a few dozen bytes a label.
class ElementTable {
 public:
  void clear();
  int size() const { return static_cast<int>(elements_.size()); }
  ELMNT& operator[](int i) { return elements_[static_cast<std::size_t>(i)]; }
  const ELMNT& operator[](int i) const { return elements_[static_cast<std::size_t>(i)]; }
  // The label of an element (valid until the next add).
  std::string_view label(int i) const;
  // The index of label, or -1.
  int find(std::string_view label) const;
  // The index of label; when it has none, a new element of kind type and
  // line is made for it first and *added set.
  int find_or_add(std::string_view label, int type, int line, bool* added = nullptr);

 private:
  std::vector<ELMNT> elements_;
  std::string text_;  // every label, back to back
  FlatIndex index_;
};
