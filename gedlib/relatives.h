// Sequences of relatives, derived by following the links between records:
// the children, spouses, parents and families of one person or family (for
// choosing a relative), and the parents, children, spouses, siblings,
// ancestors and descendants of a whole set of persons (for the report
// language's sets), with generation numbers for ancestors and descendants.
//
// A person's spouse in a family is the family's first WIFE when the person
// is male, otherwise its first HUSB; its father and mother are the first
// HUSB and first WIFE of the family of its first FAMC line. A link to a
// missing record is a fatal stop.
#pragma once

#include "gedlib/indiseq.h"
#include "gedlib/node.h"

// Relatives of one person or family: a new sequence, or null when it would
// be empty or the argument is null. Persons are appended as met, so one
// reached twice is listed twice.

// For each FAMS family in order, each of its CHIL persons; no values.
IndiseqPtr indi_to_children(NODE indi);
// For each FAMS family, its spouse, valued with the family's key number;
// families without a spouse add nothing.
IndiseqPtr indi_to_spouses(NODE indi);
// For each FAMC family, every HUSB / every WIFE of it; no values.
IndiseqPtr indi_to_fathers(NODE indi);
IndiseqPtr indi_to_mothers(NODE indi);
// The families of the FAMS lines (fams true), valued with the key number
// of the spouse, or of the FAMC lines, valued with that of the family's
// first HUSB (0 when there is none). The keys are family keys.
IndiseqPtr indi_to_families(NODE indi, bool fams);
// Every CHIL / HUSB / WIFE person of the family; no values.
IndiseqPtr fam_to_children(NODE fam);
IndiseqPtr fam_to_fathers(NODE fam);
IndiseqPtr fam_to_mothers(NODE fam);

// Relatives of a set of persons: a new sequence holding each person at
// most once, empty when nothing is found; null only for a null input.

// Each input person's father, then its mother, with the input's value.
IndiseqPtr parent_indiseq(INDISEQ seq);
// For each input person and each FAMS family, the CHIL persons, with the
// input's value.
IndiseqPtr child_indiseq(INDISEQ seq);
// For each input person and each FAMS family, the spouse, with the input's
// value.
IndiseqPtr spouse_indiseq(INDISEQ seq);
// The CHIL persons of the families of birth of the input persons, in input
// order; the input persons themselves only when close is set. No values.
IndiseqPtr sibling_indiseq(INDISEQ seq, bool close);
// All ancestors, breadth first (parents of all inputs, then grandparents,
// ...; father before mother), valued with their generation (1 for
// parents). An input person appears when it is an ancestor of another.
IndiseqPtr ancestor_indiseq(INDISEQ seq);
// All descendants, breadth first, valued with their generation (1 for
// children). Each family is followed once, so the children of a couple
// who are both in the set are listed once.
IndiseqPtr descendent_indiseq(INDISEQ seq);
