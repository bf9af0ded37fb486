#include "app/session.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/report_library.h"
#include "btree/btree.h"
#include "gedlib/browse_lists.h"
#include "gedlib/cache.h"
#include "gedlib/translat.h"
#include "gedlib/valtab.h"
#include "gedlib/xref.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/user_port.h"
#include "ui/frontend.h"

namespace {

// The texts of the record store's error codes.
const char* open_error_text(int code) {
  switch (code) {
    case 1: return "requested database does not exist.";
    case 2: return "could not open, read or write the key file.";
    case 3: return "could not open, read or write an index file.";
    case 4: return "could not open, read or write a block file.";
    case 5: return "name of database is too long.";
    case 6: return "The database is already open for writing.";
    case 7: return "the key file's open status is damaged; kinloom -f resets it.";
    case 8: return "the key file is damaged; restore a copy of the database.";
    default: return nullptr;
  }
}

void remove_edit_file() {
  if (editfile.empty()) return;
  ::unlink(editfile.c_str());
  editfile.clear();
}

}  // namespace

void show_open_error() {
  const char* text = open_error_text(bterrno);
  if (!text) {
    stdout_printf("Undefined database error -- This can't happen.");
    return;
  }
  if (bterrno != 6) stdout_printf("Database error -- ");
  stdout_printf("%s", text);
}

bool trytocreate(const std::string& path) {
  if (!ask_yes_or_no_msg(nodbse, crdbse)) return false;
  BTR = openbtree(path, true, !readonly);
  if (!BTR) {
    mprintf(nocrdb, path.c_str());
    return false;
  }
  initxref();
  return true;
}

void prepare_editing() {
  std::string editor = choose_editor();
  editfile = make_edit_file();
  editstr = editor + " " + shell_quote(editfile);
}

void init_kinloom() {
  // The tag table (gedlib/node.h) is made on its first use.
  placabbvs = std::make_unique<StringTable>();
  useropts = std::make_unique<StringTable>();
  init_valtab_from_rec("VPLAC", placabbvs.get(), ':');
  init_valtab_from_rec("VUOPT", useropts.get(), '=');
  init_caches();
  init_browse_lists();
  init_mapping();

  prepare_editing();

  klprograms = env_or("KLPROGRAMS", default_programs_path().c_str());
  klreports = env_or("KLREPORTS", ".");
  klarchives = env_or("KLARCHIVES", ".");

  // After the forced reset, or an open that repaired the mark of a session
  // that was killed, the key allocator is made again from the records the
  // store holds. A database whose xrefs file cannot be written runs with
  // the allocator closed.
  openxref(forceopen != 0 || (BTR && brepaired(BTR)));
}

void close_kinloom() {
  closexref();
  remove_edit_file();
  if (BTR) {
    closebtree(BTR);
    BTR = nullptr;
  }
}

void final_cleanup() {
  close_kinloom();
  end_screen();
  repeat_shown_texts();
}

void exit_it(int code) {
  // Texts on the screen stay for a second before the screen is cleared;
  // they are then written again on the terminal, where they remain.
  if (texts_shown()) ::sleep(1);
  end_screen();
  clear_terminal();
  repeat_shown_texts();
  std::fflush(nullptr);
  std::exit(code);
}
