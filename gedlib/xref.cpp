// The key allocator and its file "xrefs".
#include "gedlib/xref.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "btree/btree.h"
#include "btree/file_layer.h"
#include "support/fatal.h"
#include "support/strings.h"

namespace {

// One allocator per kind, in the order of the file.
enum Kind { KI, KF, KE, KS, KX, NKINDS };
constexpr char kind_letter[NKINDS] = {'I', 'F', 'E', 'S', 'X'};

struct Allocator {
  int count = 0;                   // numbers held; the first is the next new one
  std::vector<std::int32_t> nums;  // its size is the capacity
};

Allocator xrefs[NKINDS];
bool xrefopen = false;
bool deferred = false;  // writes are held back
bool pending = false;   // changes not yet written
bool unsynced = false;  // written since the last sync

std::string xrefs_path() { return bbasedir(BTR) + "/xrefs"; }

// Makes room for at least need numbers: a new capacity of the count + 10.
void grow(Allocator& a, int need) {
  if (static_cast<int>(a.nums.size()) >= need) return;
  a.nums.resize(static_cast<std::size_t>(a.count) + 10 > static_cast<std::size_t>(need)
                    ? static_cast<std::size_t>(a.count) + 10
                    : static_cast<std::size_t>(need));
}

// The whole state as the file holds it.
std::vector<std::int32_t> image() {
  std::vector<std::int32_t> words;
  for (const auto& a : xrefs) words.push_back(a.count);
  for (const auto& a : xrefs) words.insert(words.end(), a.nums.begin(), a.nums.begin() + a.count);
  return words;
}

// Writes the state (unless writes are deferred); any failure is fatal.
// The file is replaced whole: written as "xrefs.tmp" and renamed over the
// old one once it is on disk, so that a process killed in the middle (or
// a power cut) leaves the old state or the new one, never a mixture that
// could give out a number in use; syncxref puts its name on disk.
void writexrefs() {
  if (deferred) {
    pending = true;
    return;
  }
  pending = false;
  std::vector<std::int32_t> words = image();
  const std::string path = xrefs_path(), temp = path + ".tmp";
  FileHandle fd(file_layer().open(temp, O_WRONLY | O_CREAT | O_TRUNC, 0666));
  if (!fd.ok() || !write_all(fd.get(), words.data(), words.size() * sizeof(std::int32_t), 0) ||
      file_layer().fsync(fd.get()) != 0 || file_layer().close(fd.release()) != 0 ||
      file_layer().rename(temp, path) != 0)
    FATAL();
  unsynced = true;
}

void readxrefs(std::FILE* fp) {
  std::int32_t counts[NKINDS];
  if (std::fread(counts, sizeof(std::int32_t), NKINDS, fp) != NKINDS) FATAL();
  for (int k = 0; k < NKINDS; ++k) {
    if (counts[k] < 1) FATAL();
    xrefs[k].count = 0;
    xrefs[k].nums.clear();
    grow(xrefs[k], counts[k]);
    xrefs[k].count = counts[k];
  }
  for (auto& a : xrefs) {
    std::size_t n = static_cast<std::size_t>(a.count);
    if (std::fread(a.nums.data(), sizeof(std::int32_t), n, fp) != n) FATAL();
  }
}

std::string getxref(Kind kind) {
  ASSERT(xrefopen);
  Allocator& a = xrefs[kind];
  ASSERT(a.count >= 1);
  std::int32_t num;
  if (a.count == 1) {
    num = a.nums[0];
    // A larger number would not fit in a record key.
    if (num < 1 || num > MAXKEYNUM) FATAL();
    ++a.nums[0];
  } else {
    num = a.nums[static_cast<std::size_t>(--a.count)];
  }
  writexrefs();
  return strprintf("@%c%d@", kind_letter[kind], static_cast<int>(num));
}

void addxref(Kind kind, int key) {
  if (key < 1 || key > MAXKEYNUM) FATAL();
  ASSERT(xrefopen);
  Allocator& a = xrefs[kind];
  ASSERT(a.count >= 1);
  grow(a, a.count + 1);
  a.nums[static_cast<std::size_t>(a.count++)] = key;
  writexrefs();
}

int num_of(Kind kind) {
  if (!xrefopen) return 0;
  const Allocator& a = xrefs[kind];
  return a.nums[0] - a.count;
}

}  // namespace

void initxref() {
  ASSERT(!xrefopen);
  FilePtr fp(std::fopen(xrefs_path().c_str(), "w"));
  if (!fp) FATAL();
  std::int32_t words[2 * NKINDS];
  for (auto& w : words) w = 1;
  if (std::fwrite(words, sizeof words, 1, fp.get()) != 1) FATAL();
  if (std::fflush(fp.get()) != 0 || fsync(fileno(fp.get())) != 0) FATAL();
}

bool openxref() {
  ASSERT(!xrefopen);
  // Opened for reading and writing: a session that may not write the
  // file runs with the allocator closed.
  FilePtr fp(std::fopen(xrefs_path().c_str(), "r+"));
  if (!fp) return false;
  readxrefs(fp.get());
  xrefopen = true;
  return true;
}

bool syncxref() {
  if (!xrefopen) return true;
  if (pending) {
    bool held = deferred;
    deferred = false;
    writexrefs();
    deferred = held;
  }
  if (!unsynced) return true;
  FileHandle fd(file_layer().open(bbasedir(BTR), O_RDONLY, 0));
  // (A file system that cannot sync a directory has nothing to wait for.)
  if (!fd.ok() || (file_layer().fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP))
    return false;
  unsynced = false;
  return true;
}

void defer_xrefs() {
  ASSERT(xrefopen);
  deferred = true;
}

void end_defer_xrefs() {
  deferred = false;
  if (pending) writexrefs();
}

void drop_deferred_xrefs() {
  deferred = pending = false;
  if (!xrefopen) return;
  FilePtr fp(std::fopen(xrefs_path().c_str(), "r"));
  if (!fp) FATAL();
  readxrefs(fp.get());
}

void closexref() {
  // Nothing more can be done at the close when the flush fails.
  if (xrefopen) (void)syncxref();
  xrefopen = false;
  unsynced = false;
  deferred = pending = false;
  for (auto& a : xrefs) a = Allocator{};
}

std::string getixref() { return getxref(KI); }
std::string getfxref() { return getxref(KF); }
std::string getexref() { return getxref(KE); }
std::string getsxref() { return getxref(KS); }
std::string getxxref() { return getxref(KX); }

void addixref(int key) { addxref(KI, key); }
void addfxref(int key) { addxref(KF, key); }
void addexref(int key) { addxref(KE, key); }
void addsxref(int key) { addxref(KS, key); }
void addxxref(int key) { addxref(KX, key); }

int num_indis() { return num_of(KI); }
int num_fams() { return num_of(KF); }
int num_evens() { return num_of(KE); }
int num_sours() { return num_of(KS); }
int num_othrs() { return num_of(KX); }
