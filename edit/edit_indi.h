// Editing a person in the user's editor.
#pragma once

#include "gedlib/node.h"

// Edits the person indi1 (asked for when null): its lines go to the edit
// file in canonical order (names, reference, sex, the rest, the families),
// the editor runs, and a text that passes the person checks
// (valid_indi_tree) and that the user confirms replaces the person's
// lines; names and reference move in their indexes. With may_change false
// (a read-only session) a changed text is refused with ronlye. The person
// (changed in place in the cache), or null when none was identified.
NODE edit_indi(NODE indi1, bool may_change);
