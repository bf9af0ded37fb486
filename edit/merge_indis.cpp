#include "edit/merge_indis.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "edit/links.h"
#include "edit/edit_cycle.h"
#include "edit/merge_lines.h"
#include "gedlib/nav.h"
#include "gedlib/record_change.h"
#include "gedlib/record_split.h"
#include "gedlib/record_valid.h"
#include "gedlib/refn_index.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace {

// The groups of a person, split from a copy of its tree.
struct PersonParts {
  NodePtr root, name, refn, sex, body, famc, fams;
  explicit PersonParts(NODE indi) : root(copy_nodes(indi, true, false)) {
    NODE n, r, s, b, c, f;
    split_indi(root.get(), &n, &r, &s, &b, &c, &f);
    name.reset(n), refn.reset(r), sex.reset(s), body.reset(b), famc.reset(c), fams.reset(f);
  }
};

// The combined person: the kept person's level-0 line and, group by group,
// its lines followed by those of the old person that it lacks.
NodePtr combine(NODE old_indi, NODE kept) {
  PersonParts o(old_indi), k(kept);
  NodePtr root(copy_node(kept));
  join_groups(root.get(), {unique_nodes(o.name.get(), k.name.get()),
                           unique_nodes(o.refn.get(), k.refn.get()),
                           unique_nodes(o.sex.get(), k.sex.get()),
                           unique_nodes(o.body.get(), k.body.get()),
                           unique_links(o.famc.get(), k.famc.get()),
                           unique_links(o.fams.get(), k.fams.get())});
  return root;
}

int sex_of(NODE indi) { return val_to_sex(find_tag(indi->n_child, "SEX")); }

// The line through which a family names a spouse of that sex added to it:
// HUSB for a man, WIFE for a woman, and for a person of unknown sex the
// side the family has not filled.
std::string_view spouse_line_tag(int sex, NODE fam) {
  if (sex == 1) return "HUSB";
  if (sex == 2) return "WIFE";
  return find_tag(fam->n_child, "HUSB") ? "WIFE" : "HUSB";
}

// True when the first reference of tree is held by no person but the two
// being merged: the kept person may take the reference of the other.
bool reference_of_the_two(NODE tree, NODE old_indi, NODE kept) {
  NODE refn = find_tag(tree->n_child, "REFN");
  if (!refn) return false;
  for (const std::string& key : get_refns(refn->n_val, 'I'))
    if (addat(key) != old_indi->n_xref && addat(key) != kept->n_xref) return false;
  return true;
}

}  // namespace

NODE merge_indis(NODE old_indi, NODE kept) {
  if (!old_indi || !kept || old_indi->n_tag != "INDI" || kept->n_tag != "INDI") FATAL();
  Held o = hold(old_indi), k = hold(kept);
  if (old_indi == kept) {
    message(nopmrg);
    return nullptr;
  }
  // A sex not known is no different sex.
  const int old_sex = sex_of(old_indi), kept_sex = sex_of(kept);
  if (find_tag(old_indi->n_child, "FAMS") && find_tag(kept->n_child, "FAMS") && old_sex != 3 &&
      kept_sex != 3 && old_sex != kept_sex) {
    message(noxmrg);
    return nullptr;
  }
  NodePtr combined = combine(old_indi, kept);
  if (!write_edit_file([&](std::FILE* fp) { write_record(fp, combined.get()); })) return nullptr;
  NodePtr got = edit_until_valid(iredit, [&](NODE tree, const char** pmsg) {
    if (valid_indi_tree(tree, pmsg, combined.get())) return true;
    // The reference is checked last: a record refused only for the old
    // person's reference passed every other check.
    // (Messages are compared as texts: equal literals need not be one.)
    return *pmsg && std::string_view(*pmsg) == badirf &&
           reference_of_the_two(tree, old_indi, kept);
  });
  combined.reset();
  if (!got || !ask_yes_or_no(cfpmrg)) return nullptr;

  // The kept person takes the lines read back; its key stays.
  NODE name, refn, sex, body, famc, fams;
  split_indi(got.get(), &name, &refn, &sex, &body, &famc, &fams);
  free_nodes(kept->n_child);
  kept->n_child = nullptr;
  join_indi(kept, name, refn, sex, body, famc, fams);

  // Every family of either person names the kept person as often as the
  // kept person names it, in the places where it named either.
  RecordChange change;
  std::string one_sided;
  const int new_sex = sex_of(kept);
  for (const std::string& key : distinct_link_keys({old_indi, kept}, {"FAMC", "FAMS"})) {
    const std::string xref = addat(key);
    NODE fam = live_fam(key);
    if (!fam) {
      unlink_lines(kept, {"FAMC", "FAMS"}, xref);
      add_to_list(one_sided, key);
      continue;
    }
    bool changed = false;
    int added = relink(fam, {"CHIL"}, old_indi->n_xref, kept->n_xref,
                       link_count(kept, "FAMC", xref), "CHIL", &changed);
    added += relink(fam, {"HUSB", "WIFE"}, old_indi->n_xref, kept->n_xref,
                    link_count(kept, "FAMS", xref), spouse_line_tag(new_sex, fam), &changed);
    if (added > 0) add_to_list(one_sided, key);
    if (changed) store_family(change, fam);
  }
  change.remove(old_indi);
  change.store(kept);
  change.commit();
  if (!one_sided.empty()) mprintf(mrgone, one_sided.c_str());
  return kept;
}
