/*
 * Starts the interactive program, from the command line to the main menu and out again. The
 * options are parsed twice: first for help and unknown letters while output is still plain text,
 * then with the screen up, where a missing database name can be asked for. After that the path is
 * searched for, the open status reset when asked, and the database opened or created before the
 * library is initialised. Results pass between the steps in session globals, and failures end in
 * exit_it, which does not return.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

constexpr const char* kinloom_help =
    "Kinloom: a genealogical database and report generator for character terminals.\n"
    "\n"
    "  -a   log every memory allocation and release to the file alloc.log\n"
    "  -f   set the database's open status back to no readers and no writer before\n"
    "       opening it (Kinloom also does this by itself when the session that\n"
    "       left the status has ended)\n"
    "  -k   hide record keys in person lists and displays\n"
    "  -r   open the database for reading only\n"
    "  -w   insist on write access: refuse to start when others are reading\n"
    "\n"
    "database is a Kinloom database directory; without it Kinloom asks for one.\n"
    "Kinloom offers to create it when it does not exist. At any menu or browse\n"
    "screen, ? shows what each key does and how to name a person.\n"
    "\n"
    "Environment:\n"
    "  KLDATABASES  colon-separated directories in which database is looked for\n"
    "               (a name beginning with / or . is taken as given); default .\n"
    "  KLARCHIVES   directories for the GEDCOM files the database is saved in\n"
    "  KLPROGRAMS   directories of report programs\n"
    "  KLREPORTS    directory of report output files\n"
    "  KLEDITOR     the editor for records and tables; else ED, else EDITOR,\n"
    "  EDITOR       else vi\n";

// --help and unknown options are answered before the screen starts, so
// that a script or a mistyped option sees plain text.
void answer_without_screen(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: %s\n\n%s", usage, kinloom_help);
      std::exit(0);
    }
  }
  // Keeps getopt from printing its own message, as the usage line is printed here.
  opterr = 0;
  for (int c; (c = ::getopt(argc, argv, "akrwfm")) != -1;) {
    if (c == '?') {
      std::fprintf(stderr, "usage: %s\n", usage);
      std::exit(2);
    }
  }
  // With glibc a value of 0, unlike 1, makes getopt drop its inner state and scan afresh.
  optind = 0;  // the options are read again once the screen is up
}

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
      // Accepted without effect, so that -m is not a usage error.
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
  // For kinloom -r mydb argc is 3 and optind ends at 2, which leaves one operand.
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
    // A typed path has not been through a shell, so the home directory is expanded here.
    btreepath = expand_home(answer);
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
  answer_without_screen(argc, argv);
  start_screen();
  set_signals();
  set_final_cleanup(final_cleanup);

  read_options(argc, argv);

  kldatabases = env_or("KLDATABASES", ".");
  std::optional<std::string> found = filepath(btreepath, "r", kldatabases);
  readpath = found ? *found : btreepath;

  // Runs before openbtree, which would otherwise refuse a database still marked as open for
  // writing.
  if (forceopen) force_open();

  BTR = openbtree(readpath, false, !readonly);
  if (!BTR) {
    // Codes 1 and 2, no database or no usable key file, lead to the offer to create one; any other
    // code ends the run.
    if (bterrno != 1 && bterrno != 2) {
      show_open_error();
      exit_it(1);
    }
    if (!trytocreate(readpath)) {
      show_open_error();
      exit_it(1);
    }
  }
  // The open may yield read access where writing was asked for. Without -w the session goes on as
  // a reader.
  readonly = !bwrite(BTR);
  // A status left by a killed session was set back by the open.
  if (brepaired(BTR)) message(dbrepd);
  if (readonly && writeable) {
    stdout_printf("The database is already opened for ");
    // This session is among the readers counted, so it is taken off.
    stdout_printf("read access by %d users.\n  ", bostat(BTR) - 1);
    stdout_printf("Try again later.");
    close_kinloom();
    exit_it(1);
  }

  init_kinloom();
  while (!alldone) main_menu();
  // exit_it does not close the database, so this must come first or the open status would stay
  // marked.
  close_kinloom();
  exit_it(0);
}
