// The editing operations (editing, adding, removing, swapping and merging
// records) and the one table through which the menus and the browse
// screens start them. Each operation is a file of its own in edit/; it
// asks what it must (through the user port), reads and locks the trees it
// changes, and hands every change to one RecordChange
// (gedlib/record_change.h), which it commits once.
//
// The dispatcher, run_edit, is where a read-only session is refused: an
// operation that changes records shows its refusal (ronlya, ronlye or
// ronlym) and does nothing, while the editing of a record runs as a view
// (the record is shown in the editor; a changed text is refused with
// ronlye). The operations themselves never look at the session's access.
#pragma once

#include "gedlib/node.h"

enum class EditOp {
  edit_indi,             // a person in the editor (indi or asked)
  edit_family,           // a family in the editor (fam or asked)
  advanced_person_edit,  // the expanded view of indi (never changes anything)
  edit_source,           // a source, event or other record (record, or asked)
  edit_event,
  edit_other,
  add_source,            // a new source, event or other record
  add_event,
  add_other,
  add_indi,              // a new person from the editor
  add_child,             // indi (or asked) as a child of fam (or asked)
  add_spouse,            // indi (or asked) as a spouse in fam (or asked); flag: confirm
  add_family,            // a new family: spouses indi, indi2 or child child
  remove_child,          // indi out of fam as a child; flag: nolast
  remove_spouse,         // indi out of fam as a spouse; flag: nolast
  delete_indi,           // indi out of the database; flag: confirm
  swap_children,         // the children of fam reordered
  swap_families,         // the families of indi reordered
  merge_indis,           // indi merged into indi2
  merge_fams,            // fam merged into fam2
};
inline constexpr int NUM_EDIT_OPS = static_cast<int>(EditOp::merge_fams) + 1;

// What an operation starts from; a null record is asked for (or, where
// the operation says, left out).
struct EditArgs {
  NODE indi = nullptr;
  NODE indi2 = nullptr;
  NODE child = nullptr;
  NODE fam = nullptr;
  NODE fam2 = nullptr;
  NODE record = nullptr;  // a source, event or other record
  bool flag = false;
};

// An operation: the record the screens go on with (the person or family
// edited, made or changed), or null when nothing was done. may_change is
// false in a read-only session, for the operations that run there.
using EditFunction = NODE (*)(const EditArgs& args, bool may_change);

// Runs op on args: nothing when the operation is not there (yet), its
// refusal in a read-only session, otherwise the operation.
NODE run_edit(EditOp op, const EditArgs& args = {});
// In a read-only session, shows op's refusal and gives true (for screens
// that refuse before their own questions); false otherwise, and always
// for an operation that is not there or that runs read-only.
bool edit_refused(EditOp op);
// True when op can be run.
bool edit_available(EditOp op);
// True in a session that may not change the database.
bool session_read_only();

// Replaces the function of op (null: no operation); gives the one before.
// For tests that stand in for operations.
EditFunction set_edit_function(EditOp op, EditFunction fn);
