// Checking the records of a database against one another and against
// their indexes, for tests and tools:
//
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
//   by its record, under the right index key, once.
//
// Records are read from the record store past the cache (what is pending
// is merged first), so the check sees what a later session would see.
#pragma once

#include <string>
#include <vector>

struct DbProblem {
  std::string key;   // the record or index record where it was found
  std::string text;  // what is wrong, in a sentence that names the key
};

// The problems of the session's database (BTR), in the order of their
// keys; empty for a sound database.
[[nodiscard]] std::vector<DbProblem> check_database();
