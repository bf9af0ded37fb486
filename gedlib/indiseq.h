// Sequences of records: Kinloom's one collection type for persons (and
// sometimes families). A sequence is an ordered list of elements, each a
// record key without '@' signs ("I12"), for a person a copy of one of its
// names, a value slot and a display string. Name and reference searches
// give sequences, the list screen shows them, named browse lists keep them
// and the report language calls them sets.
//
// Sequences can be sorted by name, by key number and by value, made
// unique, and combined by union, intersection and difference. Key numbers
// are compared without the type letter, so a sequence is meant to hold
// keys of one record type: "I12" and "F12" count as the same key.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/flat_index.h"

// A value owned by a caller (the report language keeps its values here),
// held in an element's value slot through a shared handle: a copy of a
// sequence shares the values of the original, and a value lives as long
// as any sequence or caller still holds it.
class SeqObject {
 public:
  virtual ~SeqObject() = default;
  // The value taken as an integer, for sorting by value.
  virtual long as_integer() const { return 0; }
};

// The value slot of an element: an integer (a generation number, the
// number of a related key) or a caller's object. Empty: integer 0 and no
// object.
struct SeqValue {
  long num = 0;
  std::shared_ptr<SeqObject> obj;

  SeqValue() = default;
  SeqValue(long n) : num(n) {}  // NOLINT: integers are values
  explicit SeqValue(std::shared_ptr<SeqObject> o) : obj(std::move(o)) {}

  bool empty() const { return !obj && num == 0; }
  // The object's integer when there is an object, else num.
  long as_integer() const { return obj ? obj->as_integer() : num; }
};

// One element. Texts are "" when absent.
struct sortel {
  std::string s_key;  // record key without '@' signs
  std::string s_nam;  // for a person key ("I..."), a copy of a name; else ""
  SeqValue s_val;
  std::string s_prn;  // display string, made by format_indiseq
  int s_pri = 0;      // the key number, set by the key and name sorts and the set operations
};
using SORTEL = sortel*;

// Order flags.
inline constexpr int KEYSORT = 1;    // sorted by key number
inline constexpr int NAMESORT = 2;   // sorted by name
inline constexpr int UNIQUED = 4;    // no two elements with the same key number
inline constexpr int VALUESORT = 8;  // sorted by value

// The keys of a sequence's elements, for in_indiseq: copies of the keys in
// one array with an open-addressing index of them (no allocation for each
// key of the usual length), so that the elements may be reordered freely.
class KeySet {
 public:
  explicit KeySet(std::size_t expected = 0);
  bool contains(std::string_view key) const;
  // Adds key unless it is there.
  void insert(std::string_view key) {
    if (!contains(key)) add(key);
  }
  // Adds a key that is not there.
  void add(std::string_view key);

 private:
  std::vector<std::string> keys_;
  FlatIndex index_;
};

struct indiseq {
  std::vector<std::unique_ptr<sortel>> is_data;  // the elements, in sequence order
  int is_max = 20;                               // capacity; grows 20, 60, 180, ...
  int is_flags = 0;
  // The keys of the elements, made by in_indiseq on first use and kept up
  // to date by append_indiseq; dropped (to be made again) by anything that
  // removes elements. Code that changes is_data other than through these
  // functions, other than by reordering it, resets it.
  std::unique_ptr<KeySet> is_keys;

  int is_size() const { return static_cast<int>(is_data.size()); }
  sortel& operator[](int i) const { return *is_data[static_cast<std::size_t>(i)]; }
};
using INDISEQ = indiseq*;

// Owns a sequence; ownership of sequences is handed over in these.
struct IndiseqDeleter {
  void operator()(INDISEQ seq) const;
};
using IndiseqPtr = std::unique_ptr<indiseq, IndiseqDeleter>;

// ---------------------------------------------------------------------
// Elements

// A new empty sequence (capacity 20, no flags).
IndiseqPtr create_indiseq();
// Frees a sequence with its elements. Each element lets go of its value;
// a value is freed when no one else holds it, so fval (the caller's word
// that the values are the sequence's own) needs no other action.
void remove_indiseq(IndiseqPtr seq, bool fval);
// A new sequence with copies of the keys and names, in the same order,
// sharing the values (not the display strings); flags clear. Null for null.
IndiseqPtr copy_indiseq(INDISEQ seq);

// Appends an element with key and value; returns seq. Nothing for a null
// sequence or an empty key. For a person key the element's name is a copy
// of name, or when name is empty the value of the person's first NAME line
// (from the record cache; a missing record is a fatal stop); other keys
// get no name. When sure is false, the key is a person key and name is
// empty, nothing is appended if an element with the same key is present
// (in_indiseq). Every append clears all flags.
INDISEQ append_indiseq(INDISEQ seq, std::string key, std::string_view name, SeqValue val,
                       bool sure);
// For a person key: every element with that key gets a copy of the
// person's current first NAME value as its name. Other keys: nothing.
void rename_indiseq(INDISEQ seq, std::string_view key);
// Removes one element: when key is given (it must be a person key), the
// first one with that key and, when name is given, that name; otherwise
// the one at index (from 0). Flags stay. False when nothing was removed.
bool delete_indiseq(INDISEQ seq, std::string_view key, std::string_view name, int index);
// True when an element has key. The first call makes an index of the
// keys, which later appends keep up to date, so that each further test
// takes constant time.
bool in_indiseq(INDISEQ seq, std::string_view key);
// The key and name of the element at index; false with both "" for a null
// sequence or an index out of range. The views stay valid until the
// element is removed or renamed.
bool element_indiseq(INDISEQ seq, int index, std::string_view* pkey, std::string_view* pname);

// ---------------------------------------------------------------------
// Sorting and set algebra

// Sort in place; nothing when already sorted that way. By name: namecmp,
// equal names by key number. By key: key number. By value: the values
// taken as integers. Ties left open by these come out in the order they
// had (the sorts are stable), and no input makes them slower than n log n.
void namesort_indiseq(INDISEQ seq);
void keysort_indiseq(INDISEQ seq);
void valuesort_indiseq(INDISEQ seq);
// Removes the elements whose key number occurred before (sorting by key
// first); returns seq.
INDISEQ unique_indiseq(INDISEQ seq);
// New sequences, sorted by key and unique, of the elements of one or two,
// of one and two (values from one), of one and not two. Both inputs are
// sorted by key and made unique in place first. Null when either is null.
// The names of the results are taken afresh from the records.
IndiseqPtr union_indiseq(INDISEQ one, INDISEQ two);
IndiseqPtr intersect_indiseq(INDISEQ one, INDISEQ two);
IndiseqPtr difference_indiseq(INDISEQ one, INDISEQ two);

// ---------------------------------------------------------------------
// Searches and display strings

// The persons found by a name search (or the person whose key the name
// is), each once, sorted by name; null when none. A name starting with "*"
// searches by its surname alone under every first initial and under none;
// a person is then listed once for each of its names that match, under
// that name.
IndiseqPtr name_to_indiseq(std::string_view name);
// The persons filed under the user reference ukey, sorted by name; null
// when none. Persons deleted since they were filed are passed over.
IndiseqPtr refn_to_indiseq(std::string_view ukey);

// Fills every element's display string (indi_to_list_string, 70 wide).
// With famp the elements are families whose values are the key numbers of
// a spouse (0 for none), described by that spouse and the marriage;
// otherwise persons, with marr the value being the key number of a family
// (0 for none) whose marriage is shown.
void format_indiseq(INDISEQ seq, bool famp, bool marr);
