#include <unistd.h>

#include <string>

#include "app/session.h"
#include "btree/btree.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"
#include "ui/frontend.h"
#include "ui/main_menu.h"

namespace {

[[noreturn]] void usage_exit() {
  stdout_printf("%s", usage);
  exit_it(1);
}

void read_options(int argc, char** argv) {
  opterr = 0;
  int c;
  while ((c = ::getopt(argc, argv, "akrwfm")) != -1) {
    switch (c) {
      case 'a': alloclog = 1; break;
      case 'f': forceopen = 1; break;
      case 'k': keyflag = 0; break;
      case 'm': break;
      case 'r': readonly = 1; break;
      case 'w': writeable = 1; break;
      default: usage_exit();
    }
  }
  if (readonly && writeable) {
    stdout_printf("Select at most one of -r and -w options.");
    exit_it(1);
  }
  int operands = argc - optind;
  if (operands > 1) usage_exit();
  if (operands == 1) {
    btreepath = argv[optind];
  } else {
    std::string answer = ask_for_string(idldir, "enter path: ");
    if (answer.empty()) {
      stdout_printf("%s", iddbse);
      exit_it(1);
    }
    btreepath = answer;
  }
  if (btreepath.empty()) usage_exit();
}

// Option -f: the key file's open status is set back to no readers and no
// writer (after a crashed session left it marked), under the record
// store's lock.
void force_open() {
  switch (resetbtree(readpath)) {
    case ResetResult::ok:
      return;
    case ResetResult::unreadable:
      stdout_printf("Database error -- ");
      stdout_printf("could not open, read or write the key file.");
      exit_it(1);
    case ResetResult::unwritable:
      stdout_printf("Database error -- ");
      stdout_printf("could not open, read or write the key file.");
      stdout_printf("\nCannot properly write the new key file.\n");
      exit_it(1);
  }
}

}  // namespace

int kinloom_main(int argc, char** argv) {
  start_screen();
  set_signals();
  set_final_cleanup(final_cleanup);

  read_options(argc, argv);

  kldatabases = env_or("KLDATABASES", ".");
  std::optional<std::string> found = filepath(btreepath, "r", kldatabases);
  readpath = found ? *found : btreepath;

  if (forceopen) force_open();

  BTR = openbtree(readpath, false, !readonly);
  if (!BTR) {
    if (bterrno != 1 && bterrno != 2) {
      show_open_error();
      exit_it(1);
    }
    if (!trytocreate(readpath)) {
      show_open_error();
      exit_it(1);
    }
  }
  readonly = !bwrite(BTR);
  // A status left by a killed session was set back by the open.
  if (brepaired(BTR)) message(dbrepd);
  if (readonly && writeable) {
    stdout_printf("The database is already opened for ");
    stdout_printf("read access by %d users.\n  ", bostat(BTR) - 1);
    stdout_printf("Try again later.");
    close_kinloom();
    exit_it(1);
  }

  init_kinloom();
  while (!alldone) main_menu();
  close_kinloom();
  exit_it(0);
}
