// A scratch database for the library tests: created in a fresh directory,
// opened for writing as the session's database BTR, and closed (with
// everything the test wrote) at the end.
#pragma once

#include <string>

#include "btree/btree.h"
#include "common/scratch_dir.h"

class ScratchDb {
 public:
  ScratchDb() : path_(dir_ / "db") {
    BTR = openbtree(path_, true, true);
    ok_ = BTR != nullptr;
  }
  ~ScratchDb() {
    if (BTR) closebtree(BTR);
    BTR = nullptr;
  }
  ScratchDb(const ScratchDb&) = delete;
  ScratchDb& operator=(const ScratchDb&) = delete;

  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }

 private:
  ScratchDir dir_;
  std::string path_;
  bool ok_ = false;
};
