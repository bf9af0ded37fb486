/*
 * Links a person to a family as its child: asks for whichever of the two the caller left out,
 * looks at which side already names the other, and stores what is missing as one change.
 */
#include "edit/add_child.h"

#include <string>
#include <vector>

#include "edit/links.h"
#include "gedlib/ask.h"
#include "gedlib/nav.h"
#include "gedlib/record_change.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace {

// Where the new CHIL line goes among n children: n for last; -1 when the
// user gives up. ask_first: confirm a family without children.
int place_child(NODE fam, bool ask_first) {
  int n = 0;
  std::vector<std::string> strings = get_child_strings(fam, &n, nullptr);
  if (n == 0) return !ask_first || ask_yes_or_no(cfcadd) ? 0 : -1;
  // This entry comes after the n children, so its index is n: with two children, picking it gives
  // 2, the place after both.
  strings.push_back(mklast);
  return choose_from_list(idcfam, strings);
}

}  // namespace

NODE add_child(NODE child, NODE fam) {
  if (!child) child = ask_for_indi(idchld, false, true);
  if (!child) return nullptr;
  Held c = hold(child);
  if (!fam) fam = ask_for_fam(idprnt, idsbln);
  if (!fam) return nullptr;
  Held f = hold(fam);
  const Link link = existing_link(child, fam, true);
  switch (link) {
    case Link::both:
      mprintf(alchil, name_of(child).c_str());
      return nullptr;
    case Link::family_side: return mend_person_side(child, fam, true, mndcfm);
    case Link::person_side:
      if (!ask_yes_or_no(mndcpr)) return nullptr;
      break;
    case Link::none: break;
  }
  // The person already names the family: the user has just agreed to the mend, so an empty family
  // needs no second question, and another FAMC line would be a duplicate.
  const bool names = link == Link::person_side;
  const int pos = place_child(fam, !names);
  // Neither record has been edited yet, so giving up here needs no undoing.
  if (pos < 0) return nullptr;
  RecordChange change;
  insert_child(fam, child->n_xref, pos);
  change.store(fam);
  if (!names) {
    append_link(child, "FAMC", fam->n_xref);
    change.store(child);
  }
  change.commit();
  mprintf(gdcadd, name_of(child).c_str());
  return fam;
}
