// Comparing record trees: whether an edited record differs from the one
// stored, and whether two lines are alike.
#pragma once

#include "gedlib/node.h"

// True when the chains from a and b are alike: both null, or of the same
// length with each pair of lines alike in tag and value (a missing value
// differs from any text) and with children alike, recursively.
// Cross-references are not compared.
bool equal_tree(NODE a, NODE b);
// The same for one pair of lines, without children or siblings.
bool equal_node(NODE a, NODE b);
