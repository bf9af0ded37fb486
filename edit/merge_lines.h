// Combining the lines of two records that describe the same person or
// family, for the merges: the kept record's lines come first, and the
// other record's lines follow only where the kept record has nothing
// equivalent. Every function here works on chains of lines (linked through
// n_sibling) and gives a new chain the caller owns; its arguments are not
// changed.
#pragma once

#include "gedlib/node.h"

// True when a and b are alike as trees: the same tag, the same value (or
// both none) and as many sub-lines, every sub-line of a alike to some
// sub-line of b (in any order). Both null is alike; siblings are not
// looked at.
bool iso_tree(NODE a, NODE b);
// A copy of list2 followed by what is left of a copy of list1 once, for
// each line of list2 in order, the first line of list1 alike to it
// (iso_tree) is taken out.
NODE unique_nodes(NODE list1, NODE list2);
// A copy of list1 without the lines whose value is the value of a line of
// list2.
NODE remove_dupes(NODE list1, NODE list2);
// Link lines (FAMC, FAMS, HUSB, WIFE) of two records: a copy of list2
// followed by the lines of list1 that name a record no line of list2
// names, so that a link both records hold is kept once, as the kept
// record holds it.
NODE unique_links(NODE list1, NODE list2);
// The CHIL lines of two families in birth order: the children of chil1
// that chil2 does not list (remove_dupes) merged with those of chil2, each
// list in its own order; at each step the head with the smaller birth
// year (the BIRT date, else the CHR date, read as a number; 0 when there
// is none) is taken, chil2's at equal years.
NODE sort_children(NODE chil1, NODE chil2);
