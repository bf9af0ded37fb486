// The open status word of a database's key file, read as the tests of
// sessions check it: 0 when no session has the database open, -1 while a
// writer has it, the number of readers otherwise; -99 when the key file
// cannot be read.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "common/scratch_dir.h"

inline std::int32_t open_status(const std::string& db) {
  std::string bytes = read_file(db + "/key");
  std::int32_t v = -99;
  if (bytes.size() == 12) std::memcpy(&v, bytes.data() + 8, 4);
  return v;
}
