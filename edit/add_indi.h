// Adding a new person, written by the user in the editor.
#pragma once

#include "gedlib/node.h"

// A new person without family links: the user writes it from the template
// of the user option INDIREC (or the built-in one), it is checked
// (valid_indi_tree) and confirmed, then stored with add_unlinked_indi.
// The new person, or null.
NODE add_indi_by_edit();
// Stores the new person tree indi (the change takes it over): FAMC and
// FAMS lines typed by the user are dropped, it gets a new key, its names
// and first reference are filed, and it goes to the cache. A person without
// a NAME line is a fatal stop. The person.
NODE add_unlinked_indi(NODE indi);
