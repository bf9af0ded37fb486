// Taking a person out of a family, as a child or as a spouse/parent: both
// sides of the link go, and a family left without any HUSB, WIFE or CHIL
// line is deleted.
#pragma once

#include "gedlib/node.h"

// Removes the person indi (asked for when null) from fam as a child; fam,
// when null, is chosen among the person's families of birth. With nolast,
// a family that links nobody else is refused. A link held on one side only
// (imported records) is removed from the side that holds it. The person,
// or null when nothing was removed.
NODE remove_child(NODE indi, NODE fam, bool nolast);
// The same for a spouse/parent: every HUSB and WIFE line of the family that
// names the person goes, whatever the person's sex, with the person's FAMS
// lines naming the family.
NODE remove_spouse(NODE indi, NODE fam, bool nolast);
