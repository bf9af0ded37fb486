// Replacing the lines of a record the editing operations have read back
// from the editor, and the canonical order of persons and families.
#pragma once

#include "gedlib/node.h"

// Puts a person or family in canonical order (gedlib/record_split.h);
// other records stay as they are.
void canonical_order(NODE root);
// Gives root the lines of from (from is left without lines); root keeps
// its own line, with its key.
void take_lines(NODE root, NODE from);
