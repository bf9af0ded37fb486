/*
 * Splits a person or family into groups and joins them again in a fixed order, and moves lines
 * from one record to another without copying them.
 */
#include "edit/record_lines.h"

#include "gedlib/record_split.h"

void canonical_order(NODE root) {
  if (root->n_tag == "INDI") {
    NODE name, refn, sex, body, famc, fams;
    split_indi(root, &name, &refn, &sex, &body, &famc, &fams);
    // A person without a name keeps its lines in their groups' order.
    join_groups(root, {name, refn, sex, body, famc, fams});
  } else if (root->n_tag == "FAM") {
    NODE refn, husb, wife, chil, rest;
    split_fam(root, &refn, &husb, &wife, &chil, &rest);
    join_fam(root, refn, husb, wife, chil, rest);
  }
}

void take_lines(NODE root, NODE from) {
  free_nodes(root->n_child);
  root->n_child = from->n_child;
  // Leaves the lines with one owner, so freeing from later does not touch root's lines.
  from->n_child = nullptr;
  for (NODE n = root->n_child; n; n = n->n_sibling) n->n_parent = root;
}
