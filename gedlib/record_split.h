// The canonical arrangement of person and family records. The level-1
// lines of a person are kept in the groups name (every NAME line), refn
// (the first REFN line), sex (the first SEX line), body (every other line),
// famc (every FAMC line) and fams (every FAMS line), in that order; those
// of a family in refn (the first REFN line), husb, wife, rest (every other
// line) and chil. A group is a chain of lines linked through n_sibling,
// each line with its own sub-lines. Every operation that changes a person
// or family splits it into its groups and joins them back, so records are
// always stored in canonical order.
#pragma once

#include <initializer_list>

#include "gedlib/node.h"

// Splits the person indi into its groups (null when empty): the lines are
// detached from the root (its n_child becomes null), their n_parent left as
// it was. A root that is not an INDI line is a fatal error.
void split_indi(NODE indi, NODE* pname, NODE* prefn, NODE* psex, NODE* pbody, NODE* pfamc,
                NODE* pfams);
// Makes the groups, in canonical order, the lines of indi (each line's
// n_parent becomes indi). indi must be an INDI root and name a chain that
// starts with a NAME line; otherwise it is a fatal error.
void join_indi(NODE indi, NODE name, NODE refn, NODE sex, NODE body, NODE famc, NODE fams);

// The same for a family (no checks; any group may be null).
void split_fam(NODE fam, NODE* prefn, NODE* phusb, NODE* pwife, NODE* pchil, NODE* prest);
void join_fam(NODE fam, NODE refn, NODE husb, NODE wife, NODE chil, NODE rest);

// Makes the chains, in the order given, the lines of root (null chains
// skipped; each line's n_parent becomes root).
void join_groups(NODE root, std::initializer_list<NODE> chains);
