#include "edit/merge_fams.h"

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
#include "support/fatal.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace {

// The groups of a family, split from a copy of its tree.
struct FamilyParts {
  NodePtr root, refn, husb, wife, chil, rest;
  explicit FamilyParts(NODE fam) : root(copy_nodes(fam, true, false)) {
    NODE r, h, w, c, o;
    split_fam(root.get(), &r, &h, &w, &c, &o);
    refn.reset(r), husb.reset(h), wife.reset(w), chil.reset(c), rest.reset(o);
  }
};

// The combined family: the kept family's level-0 line, its lines of each
// group followed by those of the old family that it lacks, and the
// children of both in birth order.
NodePtr combine(NODE old_fam, NODE kept) {
  FamilyParts o(old_fam), k(kept);
  NodePtr root(copy_node(kept));
  join_fam(root.get(), unique_nodes(o.refn.get(), k.refn.get()),
           unique_links(o.husb.get(), k.husb.get()), unique_links(o.wife.get(), k.wife.get()),
           sort_children(o.chil.get(), k.chil.get()), unique_nodes(o.rest.get(), k.rest.get()));
  return root;
}

}  // namespace

NODE merge_fams(NODE old_fam, NODE kept) {
  if (!old_fam || !kept || old_fam->n_tag != "FAM" || kept->n_tag != "FAM") FATAL();
  Held o = hold(old_fam), k = hold(kept);
  if (old_fam == kept) {
    message(nofmrg);
    return nullptr;
  }
  NodePtr combined = combine(old_fam, kept);
  if (!write_edit_file([&](std::FILE* fp) { write_record(fp, combined.get()); })) return nullptr;
  NodePtr got = edit_until_valid(fredit, [&](NODE tree, const char** pmsg) {
    NODE lines = combined->n_child;
    return valid_fam_tree(tree, pmsg, combined.get(), find_tag(lines, "HUSB"),
                          find_tag(lines, "WIFE"), find_tag(lines, "CHIL"));
  });
  combined.reset();
  if (!got || !ask_yes_or_no(cffmrg)) return nullptr;

  // The kept family takes the lines read back; its key stays.
  NODE refn, husb, wife, chil, rest;
  split_fam(got.get(), &refn, &husb, &wife, &chil, &rest);
  free_nodes(kept->n_child);
  kept->n_child = nullptr;
  join_fam(kept, refn, husb, wife, chil, rest);

  // Every person of either family names the kept family as often as the
  // kept family names the person, in the places where it named either.
  RecordChange change;
  std::string one_sided;
  for (const std::string& key : distinct_link_keys({old_fam, kept}, {"HUSB", "WIFE", "CHIL"})) {
    const std::string xref = addat(key);
    NODE indi = live_indi(key);
    if (!indi) {
      unlink_lines(kept, {"HUSB", "WIFE", "CHIL"}, xref);
      add_to_list(one_sided, key);
      continue;
    }
    bool changed = false;
    int added = relink(indi, {"FAMS"}, old_fam->n_xref, kept->n_xref,
                       link_count(kept, "HUSB", xref) + link_count(kept, "WIFE", xref), "FAMS",
                       &changed);
    added += relink(indi, {"FAMC"}, old_fam->n_xref, kept->n_xref, link_count(kept, "CHIL", xref),
                    "FAMC", &changed);
    if (added > 0) add_to_list(one_sided, key);
    if (changed) change.store(indi);
  }
  change.remove(old_fam);
  change.store(kept);
  change.commit();
  if (!one_sided.empty()) mprintf(mrgone, one_sided.c_str());
  return kept;
}
