// Fixture databases for the tests and benchmarks of the interface, loaded
// from GEDCOM through Kinloom's own import (gedcom/import.h): keys are
// issued in the order records and references are first met, so a fixture
// whose labels are written in that order keeps them as its keys.
//
// Header-only: include it from a test or benchmark linked with the GEDCOM
// layer (kl_gedcom or above).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "btree/btree.h"
#include "gedcom/import.h"
#include "gedlib/cache.h"
#include "gedlib/xref.h"
#include "support/user_port.h"

namespace fixture {

// Keeps what the import shows (its checking line, counters and messages)
// out of the test's output, for the failure text.
class QuietPort : public StdioPort {
 public:
  std::string shown;
  void show_message(std::string_view text) override { (shown += text) += '\n'; }
  void stdout_text(std::string_view text) override { shown += text; }
  void wfield(int, int, std::string_view) override {}
};

// Imports the GEDCOM file at path into the session's open database BTR,
// whose key allocator is open. "err.log", when the file has something to
// log, is written beside the file.
inline bool import_file(const std::string& path, std::string* why = nullptr) {
  UserPort* before = &user_port();
  QuietPort quiet;
  set_user_port(&quiet);
  char cwd[4096];
  const bool have_cwd = ::getcwd(cwd, sizeof cwd) != nullptr;
  const std::string dir = path.substr(0, path.find_last_of('/') + 1);
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) return false;
  bool ok = false;
  if (std::FILE* fp = std::fopen(path.c_str(), "r")) {
    ok = import_gedcom(fp, path);
    std::fclose(fp);
  }
  std::string log;
  if (!ok)
    if (std::FILE* fp = std::fopen("err.log", "r")) {
      char buf[4096];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;) log.append(buf, n);
      std::fclose(fp);
    }
  if (have_cwd && ::chdir(cwd) != 0) ok = false;
  set_user_port(before);
  if (!ok && why) *why = path + " was not imported: " + quiet.shown + log;
  return ok;
}

// GEDCOM text written to path, then imported.
inline bool import_text(const std::string& path, std::string_view text,
                        std::string* why = nullptr) {
  if (std::FILE* fp = std::fopen(path.c_str(), "w")) {
    std::fwrite(text.data(), 1, text.size(), fp);
    std::fclose(fp);
  }
  return import_file(path, why);
}

// Creates the database directory dir with its key allocator and imports
// the file at path into it; everything is closed again afterwards.
inline bool make_db(const std::string& dir, const std::string& path, std::string* why = nullptr) {
  BTR = openbtree(dir, true, true);
  if (!BTR) {
    if (why) *why = "cannot create " + dir;
    return false;
  }
  initxref();
  bool ok = openxref();
  init_caches();
  ok = ok && import_file(path, why);
  close_caches();
  closexref();
  closebtree(BTR);
  BTR = nullptr;
  return ok;
}

}  // namespace fixture
