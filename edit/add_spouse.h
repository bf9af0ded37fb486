// Adding a spouse (or parent) to a family.
#pragma once

#include "gedlib/node.h"

// Adds the person spouse (asked for when null) to fam (asked for, through
// a spouse or a child, when null), after asking the user when conf is
// set: a man as a HUSB line after the family's others, a woman as a WIFE
// line; the person gets a FAMS line after its others. A person of unknown
// sex is refused (nosex), and so is one already a spouse in the family; a
// link held on one side only is mended with the user's consent. The
// family, or null when nothing was added.
NODE add_spouse(NODE spouse, NODE fam, bool conf);
