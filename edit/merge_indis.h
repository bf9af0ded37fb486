// Merging two persons who are the same: the user adjusts the combined
// record in the editor; the kept person takes it, every family of the
// person merged away is re-pointed at the kept person, and the person
// merged away is deleted.
#pragma once

#include "gedlib/node.h"

// Merges old_indi into kept (both must be persons). Refused for the same
// person twice and for two spouses/parents of different known sexes. The
// kept person, or null when nothing was merged.
NODE merge_indis(NODE old_indi, NODE kept);
