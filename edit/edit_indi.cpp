/*
 * Edits a person by way of a copy: the copy is put in order, written out, and compared with what
 * comes back. Only a confirmed difference reaches the cached tree, whose lines are then replaced
 * in one change. The person is returned even when the edit was abandoned, so a result that is not
 * null does not mean that something changed.
 */
#include "edit/edit_indi.h"

#include "edit/edit_cycle.h"
#include "edit/links.h"
#include "edit/record_lines.h"
#include "gedlib/ask.h"
#include "gedlib/nav.h"
#include "gedlib/record_change.h"
#include "gedlib/record_valid.h"
#include "gedlib/tree_compare.h"
#include "support/messages.h"
#include "support/user_port.h"

NODE edit_indi(NODE indi1, bool may_change) {
  if (!indi1) indi1 = ask_for_indi(idpedt, false, false);
  if (!indi1) return nullptr;
  Held held = hold(indi1);
  // The person as the editor is given it, in canonical order; the cached
  // tree stays as it is stored until the change.
  NodePtr shown(copy_nodes(indi1, true, false));
  canonical_order(shown.get());
  if (!write_edit_file([&](std::FILE* fp) { write_record(fp, shown.get()); })) return indi1;
  if (!may_change) {
    view_in_editor(shown.get());
    return indi1;
  }
  NodePtr edited = edit_until_valid(iredit, [&](NODE tree, const char** pmsg) {
    return valid_indi_tree(tree, pmsg, shown.get());
  });
  // The comparison is with the ordered copy, not the stored tree, so a record stored in another
  // order does not count as edited when the user leaves the text alone.
  if (!edited || equal_tree(edited.get(), shown.get()) || !ask_yes_or_no(cfpupt)) return indi1;
  RecordChange change;
  change.store(indi1);
  take_lines(indi1, edited.get());
  change.commit();
  mprintf(gdpmod, name_of(indi1).c_str());
  return indi1;
}
