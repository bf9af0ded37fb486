#include "edit/remove_from_family.h"

#include <initializer_list>
#include <string_view>

#include "edit/links.h"
#include "gedlib/ask.h"
#include "gedlib/choose.h"
#include "gedlib/record_change.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace {

// What differs between the two removals.
struct Role {
  bool spouse;
  const char* ask;      // who is to be removed
  const char* none;     // the person is in no family of this kind
  const char* choose;   // from which family
  const char* confirm;
  const char* not_in;   // the person is not in the family
  const char* done;
};

constexpr Role child_role{false, idcrmv, ntchld, idcrmf, cfcrmv, ntcinf, okcrmv};
constexpr Role spouse_role{true, idsrmv, ntprnt, idsrmf, cfsrmv, ntsinf, oksrmv};

// The person's lines naming its families of this kind.
std::string_view person_tag(const Role& r) { return r.spouse ? "FAMS" : "FAMC"; }

// The number of the family's lines of this kind naming xref.
int listed(const Role& r, NODE fam, std::string_view xref) {
  if (!r.spouse) return link_count(fam, "CHIL", xref);
  return link_count(fam, "HUSB", xref) + link_count(fam, "WIFE", xref);
}

// The number of the family's link lines naming someone other than xref.
int others(NODE fam, std::string_view xref) {
  return num_fam_xrefs(fam) - link_count(fam, "HUSB", xref) - link_count(fam, "WIFE", xref) -
         link_count(fam, "CHIL", xref);
}

NODE remove_member(const Role& r, NODE indi, NODE fam, bool nolast) {
  Held f = fam ? hold(fam) : Held{};
  if (!indi) indi = ask_for_indi(r.ask, false, false);
  if (!indi) return nullptr;
  Held p = hold(indi);
  // A family given that lists the person is enough, even when the
  // person's record does not name it back.
  const bool given_lists = fam && listed(r, fam, indi->n_xref) > 0;
  if (!find_tag(indi->n_child, person_tag(r)) && !given_lists) {
    message(r.none);
    return nullptr;
  }
  if (!fam) {
    fam = choose_family(indi, r.none, r.choose, r.spouse);
    if (!fam) return nullptr;
    f = hold(fam);
  }
  if (nolast && others(fam, indi->n_xref) == 0) {
    message(normls);
    return nullptr;
  }
  if (!ask_yes_or_no(r.confirm)) return nullptr;
  const int in_family = listed(r, fam, indi->n_xref);
  const int in_person = link_count(indi, person_tag(r), fam->n_xref);
  if (in_family == 0 && in_person == 0) {
    message(r.not_in);
    return nullptr;
  }

  RecordChange change;
  if (r.spouse) unlink_lines(fam, {"HUSB", "WIFE"}, indi->n_xref);
  else unlink_lines(fam, {"CHIL"}, indi->n_xref);
  unlink_lines(indi, {person_tag(r)}, fam->n_xref);
  if (in_person) change.store(indi);
  // A family that links nobody any more goes, also one that linked nobody
  // before (only the person's side of the link was there).
  if (in_family || num_fam_xrefs(fam) == 0) store_family(change, fam);
  const std::string who = indi_label(indi), which = rmvat(fam->n_xref);
  change.commit();
  if (in_family && in_person) message(r.done);
  else mprintf(onermv, who.c_str(), which.c_str());
  return indi;
}

}  // namespace

NODE remove_child(NODE indi, NODE fam, bool nolast) {
  return remove_member(child_role, indi, fam, nolast);
}

NODE remove_spouse(NODE indi, NODE fam, bool nolast) {
  return remove_member(spouse_role, indi, fam, nolast);
}
