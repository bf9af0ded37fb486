#include "edit/operations.h"

#include <array>

#include "btree/btree.h"
#include "edit/add_child.h"
#include "edit/delete_indi.h"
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
  EditOp op;
  // Shown in a read-only session; null for an operation that runs there
  // (without changing anything).
  const char* refusal;
  EditFunction run;
};

// Every operation, in the order of EditOp. Operations still to come have
// no function.
std::array<EditEntry, NUM_EDIT_OPS> table = {{
    {EditOp::edit_indi, nullptr, nullptr},
    {EditOp::edit_family, nullptr, nullptr},
    {EditOp::advanced_person_edit, nullptr, nullptr},
    {EditOp::edit_source, nullptr, nullptr},
    {EditOp::edit_event, nullptr, nullptr},
    {EditOp::edit_other, nullptr, nullptr},
    {EditOp::add_source, ronlya, nullptr},
    {EditOp::add_event, ronlya, nullptr},
    {EditOp::add_other, ronlya, nullptr},
    {EditOp::add_indi, ronlya, nullptr},
    {EditOp::add_child, ronlye, [](const EditArgs& a, bool) { return add_child(a.indi, a.fam); }},
    {EditOp::add_spouse, ronlye, nullptr},
    {EditOp::add_family, ronlya, nullptr},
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
  EditEntry& e = table[static_cast<std::size_t>(op)];
  if (e.op != op) FATAL();  // the table is out of order
  return e;
}

}  // namespace

bool session_read_only() { return readonly || !BTR || !bwrite(BTR); }

bool edit_available(EditOp op) { return entry(op).run != nullptr; }

bool edit_refused(EditOp op) {
  const EditEntry& e = entry(op);
  if (!e.run || !e.refusal || !session_read_only()) return false;
  message(e.refusal);
  return true;
}

NODE run_edit(EditOp op, const EditArgs& args) {
  const EditEntry& e = entry(op);
  if (!e.run || edit_refused(op)) return nullptr;
  return e.run(args, !session_read_only());
}

EditFunction set_edit_function(EditOp op, EditFunction fn) {
  EditFunction before = entry(op).run;
  entry(op).run = fn;
  return before;
}
