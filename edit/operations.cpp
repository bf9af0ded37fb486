#include "edit/operations.h"

#include <array>

#include "btree/btree.h"
#include "edit/add_child.h"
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
    {EditOp::remove_child, ronlye, nullptr},
    {EditOp::remove_spouse, ronlye, nullptr},
    {EditOp::delete_indi, ronlye, nullptr},
    {EditOp::swap_children, ronlye, nullptr},
    {EditOp::swap_families, ronlye, nullptr},
    {EditOp::merge_indis, ronlym, nullptr},
    {EditOp::merge_fams, ronlym, nullptr},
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
