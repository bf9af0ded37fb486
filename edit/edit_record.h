// Editing and adding source, event and other records in the user's
// editor.
#pragma once

#include "gedlib/node.h"

// Edit the record node (asked for by key or reference when null): the
// whole record goes to the edit file, and a text of the kind (SOUR, EVEN,
// any tag for other records) that the user confirms gives the record its
// lines (the record's own line, with its key, stays); its reference moves
// in the reference index. With may_change false a changed text is refused
// with ronlye. The record, or null when none was identified.
NODE edit_source(NODE node, bool may_change);
NODE edit_event(NODE node, bool may_change);
NODE edit_other(NODE node, bool may_change);

// A new record of the kind, written by the user from the template of the
// user option SOURREC, EVENREC or OTHRREC (or the built-in one), checked
// and confirmed, then given a new key, filed by its reference and cached.
// The new record, or null when none was added.
NODE add_source();
NODE add_event();
NODE add_other();
