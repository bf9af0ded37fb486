/*
 * Takes a person out of every family it names and then out of the database, all within one change.
 * Links that the family did not return are gathered on the way and reported after the commit.
 */
#include "edit/delete_indi.h"

#include <string>

#include "edit/links.h"
#include "gedlib/ask.h"
#include "gedlib/nav.h"
#include "gedlib/record_change.h"
#include "support/messages.h"
#include "support/user_port.h"

bool delete_indi(NODE indi, bool conf) {
  if (!indi) indi = ask_for_indi(idpdel, false, true);
  if (!indi) return false;
  Held p = hold(indi);
  if (conf && !ask_yes_or_no(cfpdel)) return false;

  RecordChange change;
  std::string one_sided;
  // Each family the person names, once: its spouse families, then its
  // families of birth.
  for (const std::string& key : distinct_link_keys({indi}, {"FAMS", "FAMC"})) {
    // Each key must come once: a second visit would find the lines already gone and report a sound
    // link as one-sided.
    NODE fam = live_fam(key);
    const int dropped = fam ? unlink_lines(fam, {"HUSB", "WIFE", "CHIL"}, indi->n_xref) : 0;
    if (dropped == 0) add_to_list(one_sided, key);
    // A family that had no link lines to begin with is handed on too, and store_family removes it.
    if (fam && (dropped > 0 || num_fam_xrefs(fam) == 0)) store_family(change, fam);
  }
  change.remove(indi);
  change.commit();
  if (!one_sided.empty()) mprintf(delone, one_sided.c_str());
  return true;
}
