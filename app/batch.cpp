/*
 * Runs one database command from the shell and turns its result into an exit status. batch_main
 * settles the arguments first, then installs a BatchPort through which the menus' own routines
 * show text and get their answers, opens the database, runs the command and lets the port print
 * what it held. The open session lives in globals such as BTR, readpath and readonly, and the
 * file-level port pointer lets plain callback functions reach the port. The session must be closed
 * before a database created for a refused import is removed.
 */
#include "app/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/batch_check.h"
#include "app/batch_port.h"
#include "app/session.h"
#include "btree/btree.h"
#include "gedcom/export.h"
#include "gedcom/import.h"
#include "gedcom/progress.h"
#include "gedcom/validate.h"
#include "gedlib/xref.h"
#include "interp/interp.h"
#include "interp/output.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {

constexpr const char* batch_usage =
    "usage: kinloom-batch DATABASE import [--strict] FILE\n"
    "       kinloom-batch DATABASE export FILE\n"
    "       kinloom-batch DATABASE stats\n"
    "       kinloom-batch DATABASE report PROGRAM [OUTPUT]\n"
    "       kinloom-batch DATABASE check\n"
    "       kinloom-batch --help\n";

constexpr const char* batch_help =
    "kinloom-batch: Kinloom's GEDCOM import and export, its database statistics,\n"
    "its report programs and its database check, for scripts and large files.\n"
    "\n"
    "  kinloom-batch DATABASE import [--strict] FILE\n"
    "      Checks the GEDCOM file FILE and, when it has no errors, adds its records\n"
    "      to DATABASE with new keys. The file may be in any of GEDCOM's character\n"
    "      sets (its CHAR line says which); its text is stored in UTF-8. Errors and\n"
    "      warnings are written to the file err.log in the current directory; any\n"
    "      error refuses the whole file and leaves the database unchanged. Problems\n"
    "      that can be mended without guessing (a person without a name, a record\n"
    "      without a key, a name of unusual form, a line too long, a pointer to\n"
    "      @VOID@) are mended, each noted in err.log as a warning; with --strict\n"
    "      they are errors. A database that does not exist yet is created, and\n"
    "      removed again when the file is refused. Needs write access: no other\n"
    "      session may have DATABASE open.\n"
    "  kinloom-batch DATABASE export FILE\n"
    "      Saves every record of DATABASE in the GEDCOM file FILE (found through\n"
    "      KLARCHIVES like the export of the menus). An existing FILE is replaced\n"
    "      only once the new one is complete. Reads only: others may have\n"
    "      DATABASE open for reading.\n"
    "  kinloom-batch DATABASE stats\n"
    "      Shows how many persons, families, sources, events and other records\n"
    "      DATABASE holds.\n"
    "  kinloom-batch DATABASE report PROGRAM [OUTPUT]\n"
    "      Runs the report program PROGRAM (found through KLPROGRAMS like the\n"
    "      report command of the menus) on DATABASE. What the report writes goes\n"
    "      to the file OUTPUT (found through KLREPORTS; an existing file is\n"
    "      replaced when the report ends), else to standard output. The\n"
    "      program's questions are answered by the lines of standard input, one\n"
    "      line each (an empty answer once it has ended). Messages, what the\n"
    "      program prints and its errors go to standard error. Reads only:\n"
    "      others may have DATABASE open for reading.\n"
    "  kinloom-batch DATABASE check\n"
    "      Checks the whole of DATABASE and says whether it is sound: the record\n"
    "      store's files, every record readable and of the kind of its key, every\n"
    "      link leading to a record of the right kind, every link between a person\n"
    "      and a family held on both sides, the name and reference indexes matching\n"
    "      the records, and the keys the file xrefs would issue. Prints one line\n"
    "      per problem, naming the records, then a summary; exits 0 when the\n"
    "      database is sound, 1 when it has problems. Reads only.\n"
    "\n"
    "DATABASE is found as kinloom finds it, through KLDATABASES. The counts and\n"
    "the closing message go to standard output; errors go to standard error.\n"
    "On a terminal, long work shows its progress on standard error.\n"
    "\n"
    "Exit status: 0 when the work was done (a report: the program ran\n"
    "successfully; a check: the database is sound), 1 when it was refused or\n"
    "failed (or a check found problems), 2 on wrong usage.\n";

// Points at the BatchPort local to batch_main while that run lasts and is null otherwise, so the
// callbacks below test it before use.
BatchPort* port = nullptr;

void show_progress(const char* stage, long records, double fraction) {
  if (port) port->progress(stage, records, fraction);
}

// The clean-up before a fatal stop or after a caught signal: what was
// shown is printed, then the session is closed.
void batch_cleanup() {
  if (port) port->finish(false);
  close_kinloom();
}

bool is_empty_directory(const std::string& path) {
  // The error_code overloads return false instead of throwing, so a missing or unreadable path
  // counts as not empty.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec) && std::filesystem::is_empty(path, ec);
}

// What open_database created for the run: nothing, a new directory, or
// the contents of an empty directory that was there.
enum class Created { nothing, directory, contents };

// Takes away what open_database created, once the session is closed.
void remove_created(const std::string& dir, Created created) {
  std::error_code ec;
  if (created == Created::directory) {
    std::filesystem::remove_all(dir, ec);
  } else if (created == Created::contents) {
    // The directory itself was there before the run, so only its entries go.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      std::filesystem::remove_all(entry.path(), ec);
  }
  if (created != Created::nothing) std::fprintf(stderr, dbrmvd, dir.c_str());
}

// Opens the session's database as kinloom does, for writing when write is
// set (and then creating it when it does not exist, which *created tells).
// False after saying why on standard error.
bool open_database(const std::string& name, bool write, Created* created) {
  btreepath = name;
  kldatabases = env_or("KLDATABASES", ".");
  std::optional<std::string> found = filepath(btreepath, "r", kldatabases);
  // When the search finds nothing the name itself serves as the path, and that is where an import
  // creates the new database.
  readpath = found ? *found : btreepath;
  readonly = write ? 0 : 1;

  *created = Created::nothing;
  BTR = openbtree(readpath, false, write);
  // Code 1 means that no database exists there, code 2 that the key file could not be used. Code 2
  // leads to creation only in an empty directory; in one with files it may mean a damaged
  // database, which must be reported and not overwritten.
  if (!BTR && write && (bterrno == 1 || (bterrno == 2 && is_empty_directory(readpath)))) {
    // Taken before the second openbtree, which may change bterrno.
    const Created what = bterrno == 1 ? Created::directory : Created::contents;
    BTR = openbtree(readpath, true, true);
    if (!BTR) {
      std::fprintf(stderr, nocrdb, readpath.c_str());
      std::fputc('\n', stderr);
      return false;
    }
    // A new database needs its xrefs file before init_kinloom opens it.
    initxref();
    *created = what;
    std::fprintf(stderr, "Created the Kinloom database `%s'.\n", readpath.c_str());
  }
  if (!BTR) {
    show_open_error();
    std::fputc('\n', stderr);
    return false;
  }
  // The open may grant less than was asked, so readonly is set again from what the session really
  // holds.
  readonly = !bwrite(BTR);
  if (brepaired(BTR)) std::fprintf(stderr, "%s\n", dbrepd);
  if (write && readonly) {
    // bostat counts this session as well, so with a status of 3 the message names 2 users.
    std::fprintf(stderr, "The database is already opened for read access by %d users.\n  Try again later.\n",
                 bostat(BTR) - 1);
    close_kinloom();
    return false;
  }
  return true;
}

// The report program's output goes to output (through KLREPORTS), else to
// standard output; everything else the run shows goes to standard error.
bool run_report(BatchPort& batch, const char* program, const char* output) {
  // Both must be set before the program starts: standard output may carry the report itself, so
  // window text and messages have to go elsewhere.
  batch.window_to_err = true;
  batch.reading_answers = true;
  OutputDefault out;
  out.kind = output ? OutputDefault::Kind::file : OutputDefault::Kind::standard_output;
  if (output) out.name = output;
  set_output_default(out);
  bool ok = interp_program("main", {}, {program});
  // The default outlasts the call, so it is put back once the program ends, successful or not.
  set_output_default({});
  return ok;
}

bool show_stats() {
  mprintf(dbstat, btreepath.c_str(), num_indis(), num_fams(), num_sours(), num_evens(),
          num_othrs());
  return true;
}

}  // namespace

int batch_main(int argc, char** argv) {
  // Help is given only when --help is the sole argument; DATABASE --help has argc 3 and ends as
  // wrong usage with status 2.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(batch_help, stdout);
    std::fputs("\n", stdout);
    std::fputs(batch_usage, stdout);
    return BATCH_OK;
  }
  std::string command = argc >= 3 ? argv[2] : "";
  bool with_file = command == "import" || command == "export";
  // DB import --strict a.ged has argc 5 and the option in argv[3]. With argc 4, DB import --strict
  // takes the option's text as the file name.
  const bool strict = command == "import" && argc == 5 && std::strcmp(argv[3], "--strict") == 0;
  bool report = command == "report" && (argc == 4 || argc == 5);
  const bool alone = command == "stats" || command == "check";
  if (!(with_file && argc == 4) && !strict && !(alone && argc == 3) && !report) {
    std::fputs(batch_usage, stderr);
    return BATCH_USAGE;
  }
  // The file is the last argument in both forms, argv[3] without --strict and argv[4] with it.
  const char* file = with_file ? argv[argc - 1] : nullptr;

  // Declared before installed, so that it is destroyed after the callbacks and the global pointer
  // have let go of it, on the early returns too.
  BatchPort batch(stdout, stderr);
  // The port is installed for the run and taken away at its end.
  struct Installed {
    explicit Installed(BatchPort* p) {
      port = p;
      set_user_port(p);
      set_progress(show_progress);
    }
    ~Installed() {
      set_progress(nullptr);
      set_user_port(nullptr);
      port = nullptr;
    }
  } installed(&batch);
  set_signals();
  set_final_cleanup(batch_cleanup);

  // A file to load that cannot be read makes no new database.
  if (command == "import") {
    // A readable directory passes access, so stat must also find a regular file, reached through a
    // symbolic link or not.
    struct stat st;
    std::string why;
    if (access(file, R_OK) != 0)
      why = with_reason(strprintf(nofopn, file), errno);
    else if (stat(file, &st) != 0 || !S_ISREG(st.st_mode))
      why = strprintf(notreg, file);
    if (!why.empty()) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return BATCH_FAILED;
    }
  }
  batch.window_to_err = true;
  Created created;
  // Import is the one command that asks for write access, and so the one that can create a
  // database.
  if (!open_database(argv[1], command == "import", &created)) return BATCH_FAILED;
  batch.window_to_err = false;
  // The check reads the database as it is on disk, the file xrefs too,
  // and needs nothing of a session.
  if (command != "check") init_kinloom();

  // Import and export ask for their file name through the port, which hands out this queued
  // answer.
  if (with_file) batch.answers.push_back(file);
  set_import_mending(!strict);
  // Kept apart from ok because a check that finds problems has still done its work: its summary
  // goes to standard output, yet the exit status is 1.
  bool sound = true;
  bool ok = command == "import"   ? import_from_file()
            : command == "export" ? archive_in_file()
            : report              ? run_report(batch, argv[3], argc == 5 ? argv[4] : nullptr)
            : command == "check"  ? (sound = check_command(), true)
                                  : show_stats();
  batch.finish(ok);
  close_kinloom();
  // A database made for a file that was refused would only be in the way.
  if (!ok) remove_created(readpath, created);
  return ok && sound ? BATCH_OK : BATCH_FAILED;
}
