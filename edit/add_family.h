// Making a new family.
#pragma once

#include "gedlib/node.h"

// A new family for the child alone when child is given (no sex test);
// otherwise for spouse1 (asked for when null; of known sex, else unksex)
// and spouse2 (asked for when null, and may be none; of the other sex,
// else notopp). The user completes the family in the editor from a
// template holding its HUSB, WIFE and CHIL lines, which must stay as they
// are (valid_fam_tree); once confirmed it gets a new key, its persons
// their FAMS or FAMC lines, and its reference is filed. The new family,
// or null.
NODE add_family(NODE spouse1, NODE spouse2, NODE child);
