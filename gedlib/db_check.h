// Checking a database whole: its record store, its records against one
// another and against their indexes, and its key allocator, for tests and
// for the batch command's check:
//
// - the record store's own invariants hold (checkbtree, btree/btree.h);
//   when they do not, nothing more is read, and that is the one problem;
// - every record can be read, is of the kind its key says (I persons, F
//   families, S sources, E events, X anything) and names itself;
// - every link between a person and a family is two-sided, as often on
//   one side as on the other: a person's FAMC lines and the family's CHIL
//   lines for it, its FAMS lines and the family's HUSB and WIFE lines;
// - every pointer (a value "@X12@", at any level) leads to a record that
//   exists and is not deleted, of the kind its tag asks for (FAMC and FAMS
//   a family, HUSB, WIFE, CHIL, FATH and MOTH a person, SOUR a source);
// - every NAME value of every person and the first REFN value of every
//   record is filed in its index record, and every index entry is backed
//   by its record, under the right index key, once;
// - the file "xrefs" can be read, never issues again the key of a live
//   record (at or past the next new number, or among the numbers taken
//   back), and lists each number taken back once, below the next new one.
//   A number issued without a record (a change stopped between taking its
//   key and storing) is no problem: it is only never used.
//
// Records are read from the record store past the cache (what is pending
// is merged first), so the check sees what a later session would see.
#pragma once

#include <string>
#include <vector>

// The kinds of problems, by what was found wrong: the record store, a
// record that cannot be read or is not what its key says, a pointer, a
// link held on one side only, an index, the keys the file xrefs issues.
enum class DbFault { store, record, pointer, link, index, keys };

struct DbProblem {
  std::string key;   // the record or index record where it was found
  std::string text;  // what is wrong, in a sentence that names the key
  DbFault fault = DbFault::record;
};

// What a check read: records (deleted ones included) and index records.
struct DbCheckCounts {
  long records = 0;
  long index_records = 0;
};

// The problems of the session's database (BTR), in the order of their
// keys; empty for a sound database. *counts, when given, gets what was
// read.
[[nodiscard]] std::vector<DbProblem> check_database(DbCheckCounts* counts = nullptr);
