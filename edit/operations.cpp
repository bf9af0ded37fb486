/*
 * Starts editing operations through one table indexed by EditOp. run_edit looks up the row, stops
 * if it has no function or is refused in a read-only session, and otherwise calls the function
 * with the arguments and whether changes are allowed. The access is worked out afresh from the
 * session's globals on each call, and the table itself can be altered while the program runs.
 */
#include "edit/operations.h"

#include <array>

#include "btree/btree.h"
#include "edit/add_child.h"
#include "edit/add_family.h"
#include "edit/add_indi.h"
#include "edit/add_spouse.h"
#include "edit/advanced_edit.h"
#include "edit/delete_indi.h"
#include "edit/edit_family.h"
#include "edit/edit_indi.h"
#include "edit/edit_record.h"
#include "edit/merge_fams.h"
#include "edit/merge_indis.h"
#include "edit/remove_from_family.h"
#include "edit/swap.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/user_port.h"

namespace {

struct EditEntry {
  // Repeats the row's position, so that entry can check that the table and the enum agree.
  EditOp op;
  // Shown in a read-only session; null for an operation that runs there
  // (without changing anything).
  const char* refusal;
  // A plain function pointer, so the lambdas in the table cannot capture anything; null makes the
  // operation unavailable.
  EditFunction run;
};

// Every operation, in the order of EditOp. An operation whose function is
// taken away (set_edit_function, for tests) does nothing.
std::array<EditEntry, NUM_EDIT_OPS> table = {{
    {EditOp::edit_indi, nullptr, [](const EditArgs& a, bool may) { return edit_indi(a.indi, may); }},
    {EditOp::edit_family, nullptr,
     [](const EditArgs& a, bool may) { return edit_family(a.fam, may); }},
    {EditOp::advanced_person_edit, nullptr,
     [](const EditArgs& a, bool) -> NODE {
       advanced_person_edit(a.indi);
       // The caller of run_edit sees null after this view, just as when nothing was done.
       return nullptr;
     }},
    {EditOp::edit_source, nullptr,
     [](const EditArgs& a, bool may) { return edit_source(a.record, may); }},
    {EditOp::edit_event, nullptr, [](const EditArgs& a, bool may) { return edit_event(a.record, may); }},
    {EditOp::edit_other, nullptr, [](const EditArgs& a, bool may) { return edit_other(a.record, may); }},
    {EditOp::add_source, ronlya, [](const EditArgs&, bool) { return add_source(); }},
    {EditOp::add_event, ronlya, [](const EditArgs&, bool) { return add_event(); }},
    {EditOp::add_other, ronlya, [](const EditArgs&, bool) { return add_other(); }},
    {EditOp::add_indi, ronlya, [](const EditArgs&, bool) { return add_indi_by_edit(); }},
    {EditOp::add_child, ronlye, [](const EditArgs& a, bool) { return add_child(a.indi, a.fam); }},
    {EditOp::add_spouse, ronlye,
     [](const EditArgs& a, bool) { return add_spouse(a.indi, a.fam, a.flag); }},
    {EditOp::add_family, ronlya,
     [](const EditArgs& a, bool) { return add_family(a.indi, a.indi2, a.child); }},
    {EditOp::remove_child, ronlye,
     [](const EditArgs& a, bool) { return remove_child(a.indi, a.fam, a.flag); }},
    {EditOp::remove_spouse, ronlye,
     [](const EditArgs& a, bool) { return remove_spouse(a.indi, a.fam, a.flag); }},
    {EditOp::delete_indi, ronlye,
     [](const EditArgs& a, bool) -> NODE {
       // The person is gone: there is no record to go on with.
       delete_indi(a.indi, a.flag);
       return nullptr;
     }},
    {EditOp::swap_children, ronlye, [](const EditArgs& a, bool) { return swap_children(a.fam); }},
    {EditOp::swap_families, ronlye, [](const EditArgs& a, bool) { return swap_families(a.indi); }},
    {EditOp::merge_indis, ronlym,
     [](const EditArgs& a, bool) { return merge_indis(a.indi, a.indi2); }},
    {EditOp::merge_fams, ronlym, [](const EditArgs& a, bool) { return merge_fams(a.fam, a.fam2); }},
}};

EditEntry& entry(EditOp op) {
  // The enum value is the index, so a new operation needs its row at the same place as in EditOp.
  EditEntry& e = table[static_cast<std::size_t>(op)];
  if (e.op != op) FATAL();  // the table is out of order
  return e;
}

}  // namespace

// BTR is tested before bwrite, so bwrite is not called with a null tree.
bool session_read_only() { return readonly || !BTR || !bwrite(BTR); }

bool edit_available(EditOp op) { return entry(op).run != nullptr; }

bool edit_refused(EditOp op) {
  const EditEntry& e = entry(op);
  // For edit_indi the refusal is null, so this gives false even in a read-only session and
  // run_edit goes on to call it with may_change false.
  if (!e.run || !e.refusal || !session_read_only()) return false;
  message(e.refusal);
  return true;
}

NODE run_edit(EditOp op, const EditArgs& args) {
  const EditEntry& e = entry(op);
  // edit_refused has already shown the message when it gives true, so nothing more is reported
  // here.
  if (!e.run || edit_refused(op)) return nullptr;
  return e.run(args, !session_read_only());
}

EditFunction set_edit_function(EditOp op, EditFunction fn) {
  EditFunction before = entry(op).run;
  entry(op).run = fn;
  return before;
}
