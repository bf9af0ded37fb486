#include "gedlib/table_editors.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "btree/btree.h"
#include "gedlib/edit_file.h"
#include "gedlib/translat.h"
#include "gedlib/valtab.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/user_port.h"

namespace {

// The largest text a table is made from; a larger edit file is refused as
// if it had an error.
constexpr off_t MAX_TABLE_TEXT = 64L << 20;

// False, with the message shown, when the edit file is too large for a
// table.
bool edit_file_size_ok() {
  struct stat st;
  if (::stat(editfile.c_str(), &st) == 0 && st.st_size > MAX_TABLE_TEXT) {
    message(tabbig);
    return false;
  }
  return true;
}

// Puts the stored text of record key (nothing when there is none) in the
// emptied edit file; false, with the message shown, when the edit file
// cannot be used or not written.
bool prepare_edit_file(std::string_view key) {
  if (!empty_edit_file()) {
    message(with_reason(strprintf(nofopn, editfile.c_str()), errno));
    return false;
  }
  // An edit file that could not be given the stored text is not offered:
  // saved empty, it would remove the table.
  if (!retrieve_record(key).empty() && !retrieve_file(key, editfile)) {
    message(with_reason(strprintf(nowrit, editfile.c_str()), errno));
    return false;
  }
  return true;
}

// Runs the editor until parse() accepts the edit file or the user gives up
// after ermsg; true when it was accepted.
template <class Parse>
bool edit_until_good(const char* ermsg, Parse parse) {
  do_edit();
  while (!parse()) {
    if (!ask_yes_or_no_msg(ermsg, aredit)) return false;
    do_edit();
  }
  return true;
}

// Stores the edit file as record key; false, with the message shown, when
// the store refused it.
bool store_edit_file(std::string_view key) {
  // An edit file that is gone (the editor removed it) or unreadable is
  // not the database's failure: the old table stays, and the message says
  // why.
  if (::access(editfile.c_str(), R_OK) != 0) {
    message(with_reason(strprintf(noredt, editfile.c_str()), errno));
    return false;
  }
  // Stored and on disk, as every change of the database ends.
  if (store_file(key, editfile) && syncbtree(BTR)) return true;
  message(nostor);
  return false;
}

}  // namespace

bool edit_mapping(int code) {
  if (code < 0 || code >= NUM_MAPS) {
    mprintf("%s", illmap);
    return false;
  }
  if (readonly) {
    message(ronlye);
    return false;
  }
  // The stored map is edited even when it failed to load, so that its
  // text can be mended rather than lost.
  if (!prepare_edit_file(map_keys[static_cast<std::size_t>(code)])) return false;
  std::unique_ptr<trantable> table;
  bool ok = edit_until_good(cmperr, [&] {
    table.reset();
    if (!edit_file_size_ok()) return false;
    bool err = false;
    table = init_map_from_file(editfile, code, &err);
    return !err;
  });
  if (!ok || !store_edit_file(map_keys[static_cast<std::size_t>(code)])) return false;
  tran_tables[static_cast<std::size_t>(code)] = std::move(table);
  return true;
}

bool edit_valtab(std::string_view key, std::unique_ptr<StringTable>* ptab, char sep,
                 const char* ermsg) {
  if (readonly) {
    message(ronlye);
    return false;
  }
  if (!prepare_edit_file(key)) return false;
  std::unique_ptr<StringTable> table;
  bool ok = edit_until_good(ermsg, [&] {
    table = std::make_unique<StringTable>();
    return edit_file_size_ok() && init_valtab_from_file(editfile, table.get(), sep);
  });
  if (!ok || !store_edit_file(key)) return false;
  *ptab = std::move(table);
  return true;
}
