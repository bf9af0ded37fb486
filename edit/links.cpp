#include "edit/links.h"

#include "gedlib/nav.h"
#include "gedlib/record_change.h"
#include "gedlib/record_split.h"
#include "gedlib/translat.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace {

// Appends line to the chain *pchain.
void append_to(NODE* pchain, NODE line) {
  NODE* at = pchain;
  while (*at) at = &(*at)->n_sibling;
  *at = line;
}

}  // namespace

int link_count(NODE root, std::string_view tag, std::string_view xref) {
  int n = 0;
  for (NODE line = root ? root->n_child : nullptr; line; line = line->n_sibling)
    n += line->n_tag == tag && line->n_val == xref;
  return n;
}

void append_link(NODE root, std::string_view tag, std::string_view xref) {
  NODE line = create_node("", tag, xref, root);
  if (root->n_tag == "INDI") {
    NODE name, refn, sex, body, famc, fams;
    split_indi(root, &name, &refn, &sex, &body, &famc, &fams);
    if (tag == "FAMC") append_to(&famc, line);
    else if (tag == "FAMS") append_to(&fams, line);
    else FATAL();
    join_indi(root, name, refn, sex, body, famc, fams);
    return;
  }
  NODE refn, husb, wife, chil, rest;
  split_fam(root, &refn, &husb, &wife, &chil, &rest);
  if (tag == "HUSB") append_to(&husb, line);
  else if (tag == "WIFE") append_to(&wife, line);
  else if (tag == "CHIL") append_to(&chil, line);
  else FATAL();
  join_fam(root, refn, husb, wife, chil, rest);
}

void insert_child(NODE fam, std::string_view xref, int pos) {
  NODE refn, husb, wife, chil, rest;
  split_fam(fam, &refn, &husb, &wife, &chil, &rest);
  NODE* at = &chil;
  for (int i = 0; i < pos && *at; ++i) at = &(*at)->n_sibling;
  NODE line = create_node("", "CHIL", xref, fam);
  line->n_sibling = *at;
  *at = line;
  join_fam(fam, refn, husb, wife, chil, rest);
}

Link existing_link(NODE person, NODE fam, bool as_child) {
  const std::string_view xref = person->n_xref;
  const bool listed = as_child ? link_count(fam, "CHIL", xref) > 0
                               : link_count(fam, "HUSB", xref) + link_count(fam, "WIFE", xref) > 0;
  const bool names = link_count(person, as_child ? "FAMC" : "FAMS", fam->n_xref) > 0;
  return listed ? (names ? Link::both : Link::family_side) : names ? Link::person_side : Link::none;
}

NODE mend_person_side(NODE person, NODE fam, bool as_child, const char* question) {
  if (!ask_yes_or_no(question)) return nullptr;
  RecordChange change;
  change.store(person);
  append_link(person, as_child ? "FAMC" : "FAMS", fam->n_xref);
  change.commit();
  mprintf(lnkmnd, name_of(person).c_str());
  return fam;
}

std::string name_of(NODE indi) { return indi_to_name(indi, tran_tables[MINDS].get(), 35); }

Held hold(NODE root) {
  Held held{root, CacheLock::of_tree(root)};
  if (root && !held.lock.locked()) FATAL();
  return held;
}
