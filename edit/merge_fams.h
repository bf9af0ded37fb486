// Merging two families that are the same: the user adjusts the combined
// record (children in birth order) in the editor; the kept family takes
// it, every person of the family merged away is re-pointed at the kept
// family, and the family merged away is deleted.
#pragma once

#include "gedlib/node.h"

// Merges old_fam into kept (both must be families). The kept family, or
// null when nothing was merged.
NODE merge_fams(NODE old_fam, NODE kept);
