// The editor round of the merges: the combined record goes to the edit
// file, the user adjusts it in the editor, and what comes back is read and
// checked, again and again until it passes or the user gives up.
#pragma once

#include <functional>
#include <string_view>

#include "gedlib/node.h"

// Checks a tree read back (null for an empty file); false with *pmsg set
// to the reason.
using MergeCheck = std::function<bool(NODE tree, const char** pmsg)>;

// Writes combined (its root at level 0, its lines below, through the
// internal-to-editor table) to the edit file and runs the editor; reads
// the file back (through the editor-to-internal table) and checks it.
// When it cannot be read or fails the check, the user is shown why and
// asked again (yes edits once more). The tree that passed, or null when
// the user gave up or the edit file could not be written.
NodePtr edit_combined(NODE combined, std::string_view again, const MergeCheck& check);
