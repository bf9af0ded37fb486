/*
 * Carries a record through the user's editor and back: the text is written to the edit file, the
 * editor runs on it, and the result is parsed, tested for UTF-8 and checked. Callers write the
 * file first, then call edit_until_valid for a change or view_in_editor for a view. Both read
 * whatever the file holds at that moment, which is why a refused text can be edited further
 * instead of being typed again.
 */
#include "edit/edit_cycle.h"

#include <cerrno>

#include "gedlib/edit_file.h"
#include "gedlib/translat.h"
#include "gedlib/tree_compare.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {

// True when every text of the chain from node is UTF-8.
bool all_utf8(NODE node) {
  return traverse_nodes(node, [](NODE n) {
    return valid_utf8(n->n_xref) && valid_utf8(n->n_tag) && valid_utf8(n->n_val);
  });
}

// Runs the editor; false, with *pmsg set, when it did not end well.
bool edited(const char** pmsg) {
  if (do_edit()) return true;
  *pmsg = edfail;
  return false;
}

}  // namespace

bool write_edit_file(const std::function<void(std::FILE*)>& write) {
  FilePtr fp = open_edit_file();
  if (!fp) {
    message(with_reason(strprintf(nofopn, editfile.c_str()), errno));
    return false;
  }
  write(fp.get());
  // Buffered text may reach the disk only at the close, so a failure here counts as a failed
  // write.
  if (!close_edit_file(std::move(fp))) {
    message(with_reason(strprintf(nowrit, editfile.c_str()), errno));
    return false;
  }
  return true;
}

void write_record(std::FILE* fp, NODE node) {
  write_nodes(0, fp, tran_tables[MINED].get(), node, true, true, true);
}

NodePtr read_edit_file(const char** pmsg) {
  bool emp = false;
  *pmsg = nullptr;
  NodePtr tree(file_to_node(editfile, tran_tables[MEDIN].get(), pmsg, &emp));
  if (!tree) {
    // An empty file takes precedence over the parser's reason, and a failure without a reason gets
    // one, so a null result comes with a message.
    if (emp || !*pmsg) *pmsg = bademp;
    return nullptr;
  }
  if (!all_utf8(tree.get())) {
    *pmsg = badutf;
    return nullptr;
  }
  return tree;
}

NodePtr edit_until_valid(const char* again, const RecordCheck& check) {
  for (;;) {
    // Each round starts without a reason, so an old one is not shown again; a check that refuses
    // without giving one is reported as bademp.
    const char* msg = nullptr;
    if (edited(&msg)) {
      NodePtr tree = read_edit_file(&msg);
      if (tree && check(tree.get(), &msg)) return tree;
    }
    if (!ask_yes_or_no_msg(msg ? msg : bademp, again)) return nullptr;
  }
}

void view_in_editor(NODE root, const std::function<void(NODE)>& arrange) {
  const char* msg = nullptr;
  if (!edited(&msg)) return;
  NodePtr tree = read_edit_file(&msg);
  if (tree && arrange) arrange(tree.get());
  // A text that cannot be read back counts as changed.
  if (!tree || !equal_tree(tree.get(), root)) message(ronlye);
}
