// The labels of a GEDCOM file being imported: one element for every
// cross-reference label met in the file, made by the validation pass and
// read by the loading pass (the new database key of each label).
#pragma once

#include <cstdint>
#include <memory>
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
// kept in one text. A label of the usual form, a letter or two and a
// number (I12, F7, SR40), is found through a table of its prefix indexed
// by the number, so that the elements of neighbouring records lie near
// each other in memory however large the file; any other label through a
// FlatIndex of its hash. A file of a million persons costs a few dozen
// bytes a label.
class ElementTable {
 public:
  void clear();
  int size() const { return size_; }
  ELMNT& operator[](int i) { return chunks_[chunk_of(i)][slot_of(i)]; }
  const ELMNT& operator[](int i) const { return chunks_[chunk_of(i)][slot_of(i)]; }
  // The label of an element (valid until the next add).
  std::string_view label(int i) const;
  // The index of label, or -1.
  int find(std::string_view label) const;
  // The index of label; when it has none, a new element of kind type and
  // line is made for it first and *added set.
  int find_or_add(std::string_view label, int type, int line, bool* added = nullptr);

 private:
  // Elements are kept in chunks, so that growing never copies them.
  static constexpr int CHUNKBITS = 16;
  static std::size_t chunk_of(int i) { return static_cast<std::size_t>(i) >> CHUNKBITS; }
  static std::size_t slot_of(int i) {
    return static_cast<std::size_t>(i) & ((std::size_t{1} << CHUNKBITS) - 1);
  }
  // The numbered labels of one prefix: element index + 1 by number, 0 for
  // none.
  struct Numbered {
    std::uint16_t prefix;
    std::vector<std::int32_t> by_number;
  };
  // The slot of a label of the usual form (prefix and number) in the
  // table of its prefix, grown to it when grow is set and the number is
  // not too large; null when the table does not reach it.
  std::int32_t* numbered_slot(std::uint16_t prefix, std::uint32_t number, bool grow);
  const std::int32_t* numbered_slot(std::uint16_t prefix, std::uint32_t number) const;
  int add(std::string_view label, int type, int line);

  std::vector<std::unique_ptr<ELMNT[]>> chunks_;
  int size_ = 0;
  std::string text_;  // every label, back to back
  std::vector<Numbered> numbered_;
  FlatIndex index_;   // the labels of other forms, and numbered ones past their table
  int hashed_numbered_ = 0;  // labels of the usual form in index_
};
