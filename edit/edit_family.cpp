#include "edit/edit_family.h"

#include "edit/edit_cycle.h"
#include "edit/links.h"
#include "edit/record_lines.h"
#include "gedlib/ask.h"
#include "gedlib/choose.h"
#include "gedlib/record_change.h"
#include "gedlib/record_valid.h"
#include "gedlib/tree_compare.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace {

// A family of the spouse the user names; null when there is none.
NODE ask_for_family() {
  NODE spouse = ask_for_indi(idspse, false, false);
  if (!spouse) return nullptr;
  if (!find_tag(spouse->n_child, "FAMS")) {
    message(ntprnt);
    return nullptr;
  }
  return choose_family(spouse, ntprnt, idfbys, true);
}

}  // namespace

NODE edit_family(NODE fam1, bool may_change) {
  if (!fam1) fam1 = ask_for_family();
  if (!fam1) return nullptr;
  Held held = hold(fam1);
  // The family as the editor is given it, in canonical order; the cached
  // tree stays as it is stored until the change.
  NodePtr shown(copy_nodes(fam1, true, false));
  canonical_order(shown.get());
  if (!write_edit_file([&](std::FILE* fp) { write_record(fp, shown.get()); })) return fam1;
  if (!may_change) {
    view_in_editor(shown.get(), canonical_order);
    return fam1;
  }
  // The groups are the family's own leading lines of each tag.
  NODE lines = shown->n_child;
  NodePtr edited = edit_until_valid(fredit, [&](NODE tree, const char** pmsg) {
    return valid_fam_tree(tree, pmsg, shown.get(), find_tag(lines, "HUSB"),
                          find_tag(lines, "WIFE"), find_tag(lines, "CHIL"));
  });
  if (!edited || equal_tree(edited.get(), shown.get()) || !ask_yes_or_no(cffupt)) return fam1;
  RecordChange change;
  change.store(fam1);
  take_lines(fam1, edited.get());
  change.commit();
  message(gdfmod);
  return fam1;
}
