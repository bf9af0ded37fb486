// Reordering: two children of a family, or two spouse families of a
// person, exchange their places.
#pragma once

#include "gedlib/node.h"

// The user picks two children of fam, whose CHIL lines exchange places
// (values and sub-lines). The family, or null when nothing was swapped
// (fewer than two children, a chooser quit, the same child twice).
NODE swap_children(NODE fam);
// The same for two of indi's FAMS lines. The person, or null.
NODE swap_families(NODE indi);
