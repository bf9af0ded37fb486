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

// One label, in twelve bytes (a file of a million persons has well over a
// million of them). Fields as the import uses them:
//   line   line number of the record's level-0 line; 0 while the label has
//          only been referred to (kind 5: the line of the first reference)
//   newnum the number of the database key given in the loading pass (its
//          letter follows from the kind); 0 until given
//   type   kind code 0 to 5
//   sex    persons: 1 SEX M, 2 SEX F, 4 named as father or husband, 8 as
//          mother or wife (new person elements start with 3); recorded only
//   male   persons: FATH lines in the person's record; families: HUSB lines
//   fmle   persons: MOTH lines; families: WIFE lines. Both counts stop at
//          3: only whether there was more than one is asked
//   named  persons: the record has a NAME line
//   linked families: the record has a HUSB, WIFE or CHIL line
//   kept   families: one of them names a person known to have a NAME line
struct ELMNT {
  static constexpr int MAXCOUNT = 3;

  int line = 0;
  int newnum = 0;
  std::uint8_t form = 0;  // the table of its form + 1; 0 for a label kept as text
  std::int8_t type = KIND_REFD;
  std::uint8_t sex : 4 = 0;
  std::uint8_t male : 2 = 0;
  std::uint8_t fmle : 2 = 0;
  bool named : 1 = false;
  bool linked : 1 = false;
  bool kept : 1 = false;

  void count_male() { male = male < MAXCOUNT ? male + 1 : MAXCOUNT; }
  void count_fmle() { fmle = fmle < MAXCOUNT ? fmle + 1 : MAXCOUNT; }
};
static_assert(sizeof(ELMNT) == 12);

// The elements in creation order, and the index of each label. A label of
// the usual form, a letter or two and a number (I12, F7, SR40, or I0012
// with its leading zeros), is found through a table of its form indexed by
// the number, so that the elements of neighbouring records lie near each
// other in memory however large the file; its text is not kept, but made
// again from its form and number. Any other label is kept as text and
// found through a FlatIndex of its hash. A file of a million persons of
// the usual form costs some sixteen bytes a label.
class ElementTable {
 public:
  void clear();
  int size() const { return size_; }
  ELMNT& operator[](int i) { return chunks_[chunk_of(i)][slot_of(i)]; }
  const ELMNT& operator[](int i) const { return chunks_[chunk_of(i)][slot_of(i)]; }
  // The label of an element. For labels of the usual form the first call
  // after elements were added goes through the tables of the forms once (it
  // is meant for messages, once every label is known); forget_labels gives
  // back what that keeps.
  std::string label(int i) const;
  void forget_labels();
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
  // A form: its letters (as a 16-bit code) and, for numbers written with
  // leading zeros, their width in digits (0 for numbers without).
  struct Form {
    std::uint16_t letters = 0;
    std::uint8_t width = 0;
    bool operator==(const Form&) const = default;
  };
  // The labels of one form: element index + 1 by number, 0 for none, in
  // pages made as numbers reach them.
  static constexpr int PAGEBITS = 12;
  struct Numbered {
    Form form;
    std::vector<std::unique_ptr<std::int32_t[]>> pages;
  };
  // A label kept as text: its element, and where its text begins.
  struct Text {
    std::int32_t element;
    std::uint32_t offset;
  };
  // The slot of a label of the usual form in the table of its form,
  // made when make is set and there is room for it; null otherwise. *table
  // receives the table's index.
  std::int32_t* numbered_slot(Form form, std::uint32_t number, bool make, int* table = nullptr);
  const std::int32_t* numbered_slot(Form form, std::uint32_t number) const;
  std::string_view text_label(int t) const;
  int find_text(std::string_view label, std::uint64_t h) const;
  int add(int type, int line, int form);

  std::vector<std::unique_ptr<ELMNT[]>> chunks_;
  int size_ = 0;
  std::vector<Numbered> numbered_;
  std::size_t pages_ = 0;       // pages of all forms' tables
  std::string text_;            // the labels kept as text, back to back
  std::vector<Text> texts_;     // in creation order
  FlatIndex index_;             // of texts_, by the labels' hash
  int texted_numbered_ = 0;     // labels of the usual form kept as text
  // The numbers of the elements of the usual form, made for label().
  mutable std::vector<std::uint32_t> numbers_;
  mutable int numbers_for_ = -1;  // the size they were made at
};
