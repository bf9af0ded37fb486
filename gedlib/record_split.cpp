/*
 * Sorts the lines directly below a record's root into one chain per group, and links such chains
 * back under the root in a fixed order. Lines are neither copied nor freed, only relinked, so
 * between a split and its join the caller's pointers alone hold them. Within a group they keep
 * their order.
 */
#include "gedlib/record_split.h"

#include "support/fatal.h"

namespace {

// Appends node at the end of a group whose last line is *plast.
void append(NODE* pfirst, NODE* plast, NODE node) {
  // The line still points to its old neighbour, which may belong to another group.
  node->n_sibling = nullptr;
  if (*plast)
    (*plast)->n_sibling = node;
  else
    *pfirst = node;
  *plast = node;
}

struct Group {
  NODE first = nullptr;
  NODE last = nullptr;
  void add(NODE node) { append(&first, &last, node); }
};

}  // namespace

void join_groups(NODE root, std::initializer_list<NODE> chains) {
  root->n_child = nullptr;
  NODE last = nullptr;
  for (NODE chain : chains) {
    if (!chain) continue;
    if (last)
      last->n_sibling = chain;
    else
      root->n_child = chain;
    // Ends with last on the chain's final line, where the next chain is hooked on; a chain given
    // twice would form a ring and loop forever.
    for (NODE n = chain; n; n = n->n_sibling) {
      n->n_parent = root;
      last = n;
    }
  }
}

void split_indi(NODE indi, NODE* pname, NODE* prefn, NODE* psex, NODE* pbody, NODE* pfamc,
                NODE* pfams) {
  if (!indi || indi->n_tag != "INDI") FATAL();
  Group name, refn, sex, body, famc, fams;
  NODE next = nullptr;
  for (NODE node = indi->n_child; node; node = next) {
    // Read first, because add clears the link.
    next = node->n_sibling;
    std::string_view tag = node->n_tag;
    // A repeated REFN or SEX falls through to body: NAME, SEX M, NOTE, SEX F gives sex = SEX M and
    // body = NOTE, SEX F.
    if (tag == "NAME")
      name.add(node);
    else if (tag == "REFN" && !refn.first)
      refn.add(node);
    else if (tag == "SEX" && !sex.first)
      sex.add(node);
    else if (tag == "FAMC")
      famc.add(node);
    else if (tag == "FAMS")
      fams.add(node);
    else
      body.add(node);
  }
  indi->n_child = nullptr;
  *pname = name.first;
  *prefn = refn.first;
  *psex = sex.first;
  *pbody = body.first;
  *pfamc = famc.first;
  *pfams = fams.first;
}

void join_indi(NODE indi, NODE name, NODE refn, NODE sex, NODE body, NODE famc, NODE fams) {
  if (!indi || indi->n_tag != "INDI") FATAL();
  if (!name || name->n_tag != "NAME") FATAL();
  join_groups(indi, {name, refn, sex, body, famc, fams});
}

void split_fam(NODE fam, NODE* prefn, NODE* phusb, NODE* pwife, NODE* pchil, NODE* prest) {
  if (!fam) FATAL();
  Group refn, husb, wife, chil, rest;
  NODE next = nullptr;
  for (NODE node = fam->n_child; node; node = next) {
    next = node->n_sibling;
    std::string_view tag = node->n_tag;
    if (tag == "REFN" && !refn.first)
      refn.add(node);
    else if (tag == "HUSB")
      husb.add(node);
    else if (tag == "WIFE")
      wife.add(node);
    else if (tag == "CHIL")
      chil.add(node);
    else
      rest.add(node);
  }
  fam->n_child = nullptr;
  *prefn = refn.first;
  *phusb = husb.first;
  *pwife = wife.first;
  *pchil = chil.first;
  *prest = rest.first;
}

void join_fam(NODE fam, NODE refn, NODE husb, NODE wife, NODE chil, NODE rest) {
  if (!fam) FATAL();
  // rest goes before chil, unlike in the parameter list.
  join_groups(fam, {refn, husb, wife, rest, chil});
}
