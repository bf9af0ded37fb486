// A temporary in-memory record store for the library tests, used until
// the real store is available to build against.
#include "tests/gedlib/store_standin.h"

#include <map>

#include "btree/btree.h"

int bterrno = 0;
BTREE BTR = nullptr;

namespace {
std::map<std::string, std::string> records;
std::string basedir = ".";
}  // namespace

void standin_clear() { records.clear(); }
void standin_set_dir(const std::string& dir) { basedir = dir; }
int standin_size() { return static_cast<int>(records.size()); }

const std::string& bbasedir(BTREE) { return basedir; }

std::string retrieve_record(std::string_view key) {
  auto it = records.find(std::string(key));
  return it == records.end() ? std::string() : it->second;
}

bool store_record(std::string_view key, std::string_view rec) {
  records[std::string(key)] = std::string(rec);
  return true;
}
