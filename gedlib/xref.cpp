// The key allocator and its file "xrefs".
#include "gedlib/xref.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/stat.h>

#include "btree/btree.h"
#include "btree/file_layer.h"
#include "btree/layout.h"
#include "support/messages.h"
#include "support/user_port.h"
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

// Puts the names in the database directory on disk. (A file system that
// cannot sync a directory has nothing to wait for.)
bool sync_dir() {
  FileHandle fd(file_layer().open(bbasedir(BTR), O_RDONLY, 0));
  return fd.ok() && (file_layer().fsync(fd.get()) == 0 || errno == EINVAL || errno == ENOTSUP);
}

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

// Writes words as the file, in place of the old one: written whole as
// "xrefs.tmp" (created anew, so that no write goes where a link planted
// under that name points) and renamed over the old file once it is on
// disk, so that a process killed in the middle (or a power cut) leaves the
// old state or the new one, never a mixture that could give out a number
// in use. Any failure is fatal; syncxref puts the name on disk.
void write_words(const std::vector<std::int32_t>& words) {
  const std::string path = xrefs_path(), temp = path + ".tmp";
  FileHandle fd(create_file(temp));
  if (!fd.ok() || !write_all(fd.get(), words.data(), words.size() * sizeof(std::int32_t), 0) ||
      file_layer().fsync(fd.get()) != 0 || file_layer().close(fd.release()) != 0 ||
      file_layer().rename(temp, path) != 0)
    FATAL();
  unsynced = true;
}

// Writes the state (unless writes are deferred).
void writexrefs() {
  if (deferred) {
    pending = true;
    return;
  }
  pending = false;
  write_words(image());
}

// The state held by the words of a file, into out; false when they do not
// hold one that the allocator can have written: every count at least 1,
// the arrays all there, each next number between 1 and one past the
// largest key number, and each number taken back below the next number
// and taken back once.
bool parse_state(const std::vector<std::int32_t>& words, Allocator* out) {
  if (words.size() < NKINDS) return false;
  std::size_t at = NKINDS;
  for (int k = 0; k < NKINDS; ++k) {
    std::int32_t c = words[static_cast<std::size_t>(k)];
    if (c < 1 || static_cast<std::size_t>(c) > words.size() - at) return false;
    out[k].count = c;
    out[k].nums.assign(words.begin() + static_cast<std::ptrdiff_t>(at),
                       words.begin() + static_cast<std::ptrdiff_t>(at) + c);
    at += static_cast<std::size_t>(c);
  }
  for (int k = 0; k < NKINDS; ++k) {
    const std::vector<std::int32_t>& n = out[k].nums;
    if (n[0] < 1 || n[0] > MAXKEYNUM + 1) return false;
    std::vector<std::int32_t> back(n.begin() + 1, n.end());
    std::sort(back.begin(), back.end());
    if (!back.empty() && (back.front() < 1 || back.back() >= n[0])) return false;
    if (std::adjacent_find(back.begin(), back.end()) != back.end()) return false;
  }
  for (int k = 0; k < NKINDS; ++k) grow(out[k], out[k].count);
  return true;
}

// The file's words (at most as many as any state can have); false when it
// cannot be opened (errno set) or read.
bool read_words(std::vector<std::int32_t>* words) {
  FileHandle fd(file_layer().open(xrefs_path(), O_RDONLY, 0));
  struct stat st;
  if (!fd.ok() || file_layer().fstat(fd.get(), &st) != 0) return false;
  constexpr std::size_t most = NKINDS * (std::size_t{MAXKEYNUM} + 2);
  std::size_t n = std::min(static_cast<std::size_t>(st.st_size) / sizeof(std::int32_t), most);
  words->assign(n, 0);
  return read_all(fd.get(), words->data(), n * sizeof(std::int32_t), 0);
}

// The number of a record key of kind ("I12": 12), or 0 when key is not
// one.
int key_number_of(std::string_view key, Kind kind) {
  if (key.size() < 2 || key.size() > MAXKEYLEN || key[0] != kind_letter[kind] || key[1] == '0')
    return 0;
  int num = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return 0;
    num = num * 10 + (c - '0');
  }
  return num <= MAXKEYNUM ? num : 0;
}

// Made without printf: the import makes two for every key it issues.
std::string key_of(Kind kind, int num) {
  char buf[16];
  buf[0] = kind_letter[kind];
  return std::string(buf, std::to_chars(buf + 1, buf + sizeof buf, num).ptr);
}

// True when the record of kind and number holds a person, family or
// other record (not a deletion marker, not empty).
bool holds_record(Kind kind, int num) {
  return retrieve_record(key_of(kind, num)).size() >= SHORTEST_RECORD;
}

// The state as the store's keys give it: for each kind, the next number
// one past the largest key of the kind, and every smaller number that
// holds no record taken back (the smallest to be issued first). False
// when the tree cannot be read.
bool state_from_store(Allocator* out) {
  std::vector<bool> used[NKINDS];
  int largest[NKINDS] = {};
  bool walked = traverse(BTR, bmaster(BTR), nullptr, [&](BTREE, INDEX block) {
    for (int i = 0; i < block->i_nkeys; ++i) {
      std::string key = rkey2str(block->i_rkeys[i]);
      for (int k = 0; k < NKINDS; ++k) {
        int num = key_number_of(key, static_cast<Kind>(k));
        if (!num) continue;
        largest[k] = std::max(largest[k], num);
        if (block->i_lens[i] < static_cast<std::int32_t>(SHORTEST_RECORD)) continue;
        if (used[k].size() <= static_cast<std::size_t>(num)) used[k].resize(static_cast<std::size_t>(num) + 1);
        used[k][static_cast<std::size_t>(num)] = true;
      }
    }
    return true;
  });
  if (!walked) return false;
  for (int k = 0; k < NKINDS; ++k) {
    std::vector<std::int32_t>& n = out[k].nums;
    n.assign(1, largest[k] + 1);
    used[k].resize(static_cast<std::size_t>(largest[k]) + 1);
    for (int num = largest[k]; num >= 1; --num)
      if (!used[k][static_cast<std::size_t>(num)]) n.push_back(num);
    out[k].count = static_cast<int>(n.size());
  }
  return true;
}

// True when state could be the store's: the largest number it has issued
// has a record (deleted or not), the next new number has none, and no
// number taken back holds one (so that the counts are the records'). What
// a key holds is asked again as it is issued.
bool in_step(const Allocator* state) {
  for (int k = 0; k < NKINDS; ++k) {
    const Kind kind = static_cast<Kind>(k);
    const Allocator& a = state[k];
    int next = a.nums[0];
    if (next > 1 && !isrecord(BTR, str2rkey(key_of(kind, next - 1)))) return false;
    if (next <= MAXKEYNUM && isrecord(BTR, str2rkey(key_of(kind, next)))) return false;
    for (int i = 1; i < a.count; ++i)
      if (holds_record(kind, a.nums[static_cast<std::size_t>(i)])) return false;
  }
  return true;
}

// Whether two states hold the same numbers (in any order).
bool same_numbers(const Allocator* a, const Allocator* b) {
  for (int k = 0; k < NKINDS; ++k) {
    if (a[k].count != b[k].count || a[k].nums[0] != b[k].nums[0]) return false;
    std::vector<std::int32_t> x(a[k].nums.begin() + 1, a[k].nums.begin() + a[k].count);
    std::vector<std::int32_t> y(b[k].nums.begin() + 1, b[k].nums.begin() + b[k].count);
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    if (x != y) return false;
  }
  return true;
}

std::string getxref(Kind kind) {
  ASSERT(xrefopen);
  Allocator& a = xrefs[kind];
  ASSERT(a.count >= 1);
  std::int32_t num;
  for (;;) {
    if (a.count == 1) {
      num = a.nums[0];
      // A larger number would not fit in a record key.
      if (num < 1 || num > MAXKEYNUM) FATAL();
      ++a.nums[0];
    } else {
      num = a.nums[static_cast<std::size_t>(--a.count)];
    }
    // A number whose key holds a record stays in use: the file was out of
    // step with the store (damaged, or from another copy of the database).
    if (!holds_record(kind, num)) break;
    mprintf(xrfskp, key_of(kind, num).c_str());
  }
  writexrefs();
  return "@" + key_of(kind, num) + "@";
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
  write_words(std::vector<std::int32_t>(2 * NKINDS, 1));
  if (!sync_dir()) FATAL();
  unsynced = false;
}

bool openxref(bool rebuild) {
  ASSERT(!xrefopen);
  // Opened for reading and writing: a session that may not write the
  // file runs with the allocator closed.
  FileHandle rw(file_layer().open(xrefs_path(), O_RDWR, 0));
  if (!rw.ok() && errno != ENOENT) return false;
  rw.reset();
  Allocator loaded[NKINDS];
  std::vector<std::int32_t> words;
  bool sound = read_words(&words) && parse_state(words, loaded) && in_step(loaded);
  if (sound && !rebuild) {
    for (int k = 0; k < NKINDS; ++k) xrefs[k] = std::move(loaded[k]);
  } else {
    // A missing or damaged file, or one out of step with the records
    // (after a kill between the commit of new keys and of the records
    // that use them), is made again from the keys the store holds; so is
    // any at the forced reset that follows a kill.
    Allocator built[NKINDS];
    if (!state_from_store(built)) return false;
    const bool changed = !sound || !same_numbers(built, loaded);
    for (int k = 0; k < NKINDS; ++k) xrefs[k] = std::move(changed ? built[k] : loaded[k]);
    if (changed) {
      if (bwrite(BTR)) write_words(image());
      message(xrfstp);
    }
  }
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
  if (!sync_dir()) return false;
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
  std::vector<std::int32_t> words;
  Allocator loaded[NKINDS];
  if (!read_words(&words) || !parse_state(words, loaded)) FATAL();
  for (int k = 0; k < NKINDS; ++k) xrefs[k] = std::move(loaded[k]);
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
