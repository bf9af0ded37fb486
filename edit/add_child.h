// Adding a child to a family.
#pragma once

#include "gedlib/node.h"

// Adds the person child (asked for when null) as a child of fam (asked
// for, through a parent or a sibling, when null): the family's CHIL line
// goes where the user places it among the children, the child's FAMC line
// after its others. A person already a child of the family is refused; a
// link held on one side only is mended with the user's consent. The
// family, or null when nothing was added.
NODE add_child(NODE child, NODE fam);
