// The database check (kinloom-batch DATABASE check) of the database of a
// synthetic file of 100,000 persons, against the GEDCOM export of the same
// database: both read the whole database once, the export writing every
// record out, the check parsing every record and comparing links, indexes
// and keys. The two run in turns, each on a session of its own, and the
// best time of each counts. Target: the check takes at most 3 times the
// export.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "best_time.h"
#include "gedcom/export.h"
#include "gedcom_db.h"
#include "gedlib/db_check.h"
#include "support/session.h"

namespace {

struct Quiet : StdioPort {
  std::string file;
  void show_message(std::string_view) override {}
  void stdout_text(std::string_view) override {}
  void wfield(int, int, std::string_view) override {}
  std::string ask_for_string(std::string_view, std::string_view) override { return file; }
};

// A session reading db, as the batch command opens it for these.
void open_reading(const std::string& db) {
  BTR = openbtree(db, false, false);
  if (!BTR) {
    std::fprintf(stderr, "cannot open %s\n", db.c_str());
    std::exit(1);
  }
  readonly = 1;
  btreepath = db;
  init_caches();
  openxref();
}

void close_reading() {
  close_caches();
  closexref();
  closebtree(BTR);
  BTR = nullptr;
}

}  // namespace

int main() {
  const int persons = 100000;
  std::string db;
  {
    GedcomDb built;
    if (!built.build(persons)) return 1;
    built.close();
    // A copy of its own: the built one goes with its scratch directory.
    db = strprintf("/tmp/kl_bench_check_%d", static_cast<int>(getpid()));
    std::filesystem::copy(built.path(), db, std::filesystem::copy_options::recursive);
  }
  Quiet port;
  port.file = db + ".ged";
  set_user_port(&port);
  double exported = 1e30, checked = 1e30;
  long problems = 0;
  DbCheckCounts counts;
  for (int i = 0; i < 3; ++i) {
    exported = std::min(exported, best_seconds(1, [&] {
                          open_reading(db);
                          if (!archive_in_file()) std::exit(1);
                          close_reading();
                        }));
    checked = std::min(checked, best_seconds(1, [&] {
                         open_reading(db);
                         problems = static_cast<long>(check_database(&counts).size());
                         close_reading();
                       }));
  }
  set_user_port(nullptr);
  std::printf("Database check of %d persons: %ld records, %ld index records, %ld problems\n",
              persons, counts.records, counts.index_records, problems);
  std::printf("  export (reference): %.2f s, %.1f MB written\n", exported,
              std::filesystem::file_size(db + ".ged") / 1e6);
  std::printf("  check:              %.2f s = %.2fx the export (target: at most 3)\n", checked,
              checked / exported);
  std::error_code ec;
  std::filesystem::remove_all(db, ec);
  std::filesystem::remove(db + ".ged", ec);
  return problems == 0 ? 0 : 1;
}
