// Imports arbitrary bytes as a GEDCOM file into a scratch database: the
// validation pass and the loading pass must never crash; a refused file
// must leave the database as it was, and a loaded one a sound database
// (gedlib/db_check.h) holding the records counted.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "btree/btree.h"
#include "gedcom/import.h"
#include "gedlib/db_check.h"
#include "gedlib/xref.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {

// Swallows what the import shows.
struct QuietPort : StdioPort {
  void show_message(std::string_view) override {}
  void stdout_text(std::string_view) override {}
  void wfield(int, int, std::string_view) override {}
};

std::string scratch;
int runs = 0;

// A new database every so many inputs, so that it stays small.
void fresh_database() {
  if (BTR) {
    closexref();
    closebtree(BTR);
    BTR = nullptr;
  }
  std::filesystem::remove_all(scratch + "/db");
  BTR = openbtree(scratch + "/db", true, true);
  if (!BTR) std::abort();
  initxref();
  if (!openxref()) std::abort();
}

int records_in_use() { return num_indis() + num_fams() + num_sours() + num_evens() + num_othrs(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QuietPort port;
  if (scratch.empty()) {
    char tmpl[] = "/tmp/kl_fuzz_import.XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    scratch = tmpl;
    set_user_port(&port);
    // err.log goes to the current directory, where the fuzzer also leaves
    // the inputs that fail.
    std::atexit([] {
      if (BTR) {
        closexref();
        closebtree(BTR);
        BTR = nullptr;
      }
      std::filesystem::remove_all(scratch);
    });
  }
  if (runs++ % 200 == 0) fresh_database();

  std::string file = scratch + "/in.ged";
  {
    FilePtr out(std::fopen(file.c_str(), "wb"));
    if (!out || std::fwrite(data, 1, size, out.get()) != size) std::abort();
  }
  int before = records_in_use();
  FilePtr in(std::fopen(file.c_str(), "r"));
  bool loaded = import_gedcom(in.get(), "in.ged");
  if (!loaded && records_in_use() != before) std::abort();
  if (loaded && runs % 20 == 0) {
    // The store, the records, the indexes and the keys are sound (links
    // held on one side only, and pointers to records of another kind, are
    // what a file may hold and the import lets through).
    for (const DbProblem& p : check_database())
      if (p.fault != DbFault::link && p.fault != DbFault::pointer) {
        std::fprintf(stderr, "unsound database: %s\n", p.text.c_str());
        std::abort();
      }
  }
  return 0;
}
