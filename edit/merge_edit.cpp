#include "edit/merge_edit.h"

#include <cstdio>

#include "gedlib/table_editors.h"
#include "gedlib/translat.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/user_port.h"

namespace {

bool write_edit_file(NODE combined) {
  FilePtr fp = open_edit_file();
  if (!fp) return false;
  write_nodes(0, fp.get(), tran_tables[MINED].get(), combined, true, true, false);
  return std::fclose(fp.release()) == 0;
}

}  // namespace

NodePtr edit_combined(NODE combined, std::string_view again, const MergeCheck& check) {
  if (!write_edit_file(combined)) {
    mprintf(nofopn, editfile.c_str());
    return nullptr;
  }
  for (;;) {
    do_edit();
    const char* msg = nullptr;
    bool emp = false;
    NodePtr got(file_to_node(editfile, tran_tables[MEDIN].get(), &msg, &emp));
    // An empty file is checked (and refused as empty); a file that cannot
    // be read is refused with the reader's reason.
    if ((got || emp) && check(got.get(), &msg)) return got;
    if (!ask_yes_or_no_msg(msg ? msg : "", again)) return nullptr;
  }
}
