// Whether a file would lie inside a database directory.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

#include "btree/btree_impl.h"

namespace {

// The path with links and "." and ".." resolved; "" when it cannot be.
std::string resolved(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), ::free);
  return real ? std::string(real.get()) : std::string();
}

std::string parent_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool same_file(const std::string& a, const struct stat& b) {
  struct stat st;
  return ::stat(a.c_str(), &st) == 0 && st.st_dev == b.st_dev && st.st_ino == b.st_ino;
}

// True when dir is a database directory: bt's, or one holding a key file
// and the directory of its first index.
bool is_database_dir(BTREE bt, const std::string& dir) {
  struct stat st;
  if (bt && ::stat(bt->b_basedir.c_str(), &st) == 0 && same_file(dir, st)) return true;
  struct stat key, aa;
  return ::stat((dir + "/key").c_str(), &key) == 0 && S_ISREG(key.st_mode) &&
         key.st_size == KEYFILESIZE && ::stat((dir + "/aa").c_str(), &aa) == 0 &&
         S_ISDIR(aa.st_mode);
}

}  // namespace

bool in_database_dir(BTREE bt, const std::string& path, std::string* dbdir) {
  // The directory that holds the name, and the one that holds the file a
  // link there leads to; and the directories above them, which hold the
  // index and block files' directories.
  std::string dirs[2] = {resolved(parent_of(path)), resolved(path)};
  if (!dirs[1].empty()) dirs[1] = parent_of(dirs[1]);
  for (const std::string& d : dirs) {
    if (d.empty()) continue;
    for (const std::string& candidate : {d, parent_of(d)}) {
      if (is_database_dir(bt, candidate)) {
        if (dbdir) *dbdir = candidate;
        return true;
      }
    }
  }
  return false;
}
