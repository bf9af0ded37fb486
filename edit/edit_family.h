// Editing a family in the user's editor.
#pragma once

#include "gedlib/node.h"

// Edits the family fam1 (asked for through one of its spouses when null):
// its lines go to the edit file in canonical order (reference, husbands,
// wives, the rest, the children), the editor runs, and a text that passes
// the family checks (valid_fam_tree: its HUSB, WIFE and CHIL lines kept)
// and that the user confirms replaces the family's lines; its reference
// moves in the reference index. With may_change false a changed text is
// refused with ronlye. The family, or null when none was chosen.
NODE edit_family(NODE fam1, bool may_change);
