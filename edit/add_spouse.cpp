/*
 * Links a person to an existing family as a spouse, after finding out which side already holds the
 * link. Both records are held while the questions are asked, and the lines that are lacking are
 * added in one change.
 */
#include "edit/add_spouse.h"

#include <string>

#include "edit/links.h"
#include "gedlib/ask.h"
#include "gedlib/nav.h"
#include "gedlib/record_change.h"
#include "support/messages.h"
#include "support/user_port.h"

NODE add_spouse(NODE spouse, NODE fam, bool conf) {
  if (!spouse) spouse = ask_for_indi(idsadd, false, true);
  if (!spouse) return nullptr;
  Held s = hold(spouse);
  const int sex = val_to_sex(find_tag(spouse->n_child, "SEX"));
  if (sex == 3) {
    message(nosex);
    return nullptr;
  }
  if (!fam) fam = ask_for_fam(idsinf, kchild);
  if (!fam) return nullptr;
  Held f = hold(fam);
  const Link link = existing_link(spouse, fam, false);
  switch (link) {
    case Link::both:
      mprintf(alspse, name_of(spouse).c_str());
      return nullptr;
    // Only the person lacks its line here, so the family is not changed and conf plays no part.
    case Link::family_side: return mend_person_side(spouse, fam, false, mndsfm);
    case Link::person_side:
      if (!ask_yes_or_no(mndspr)) return nullptr;
      break;
    case Link::none:
      if (conf && !ask_yes_or_no(cfsadd)) return nullptr;
      break;
  }
  // When the person already names the family, a second FAMS line would be a duplicate, so only the
  // family is changed and stored.
  const bool names = link == Link::person_side;
  RecordChange change;
  append_link(fam, sex == 1 ? "HUSB" : "WIFE", spouse->n_xref);
  change.store(fam);
  if (!names) {
    append_link(spouse, "FAMS", fam->n_xref);
    change.store(spouse);
  }
  change.commit();
  mprintf(gdsadd, name_of(spouse).c_str());
  return fam;
}
