// The write-ahead log: records stored one at a time in normal mode are
// appended to "log" in the database directory, one write each, and kept
// pending in memory; they reach the block files when the pending records
// are merged (when the log passes its budget, before anything reads the
// block files directly, and at close), and only after that commit is the
// log emptied. A writer killed at any instant leaves every record whose
// addrecord returned either in the tree or in the log; the next open
// merges the log again (storing a record again under its key is
// harmless) and removes it. A database closed cleanly has no log.
//
//   header   "kinlog1\n", generation (uint64)
//   entry    length (uint32), key (8 bytes), check (uint64), the bytes
//
// The check is a hash of the generation, length, key and bytes, so that a
// torn last entry is recognised and ends the log. Emptying the log writes
// the header again with the next generation over the old one, and new
// entries go over the old ones: entries left behind from an earlier
// generation fail their check.
//
// A group (commitbatch) is one write of a group entry under LOGGROUPKEY,
// whose record holds the number of entries that follow and their length
// in bytes (uint32, uint64), and of those entries. An open merges a group
// only when every entry of it is whole and sound; otherwise the log ends
// where the group begins.
#include <fcntl.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "btree/btree_impl.h"
#include "support/fatal.h"

namespace {

constexpr char LOGMAGIC[8] = {'k', 'i', 'n', 'l', 'o', 'g', '1', '\n'};

template <class T>
void put(unsigned char* out, T v) { std::memcpy(out, &v, sizeof v); }
template <class T>
T get(const char* in) {
  T v;
  std::memcpy(&v, in, sizeof v);
  return v;
}

void encode_header(std::uint64_t gen, unsigned char* out) {
  std::memcpy(out, LOGMAGIC, sizeof LOGMAGIC);
  put(out + 8, gen);
}

constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ull, P2 = 0xC2B2AE3D27D4EB4Full,
                        P3 = 0x165667B19E3779F9ull;

std::uint64_t mix(std::uint64_t h, std::uint64_t w) {
  h += w * P2;
  h = (h << 31) | (h >> 33);
  return h * P1;
}

}  // namespace

std::uint64_t log_check(std::uint64_t gen, const RKEY& key, std::string_view record) {
  std::uint64_t h = mix(gen * P3, record.size());
  h = mix(h, get<std::uint64_t>(key.r_rkey));
  const char* p = record.data();
  std::size_t n = record.size();
  for (; n >= 8; p += 8, n -= 8) h = mix(h, get<std::uint64_t>(p));
  std::uint64_t last = 0;
  std::memcpy(&last, p, n);
  h = mix(h, last ^ (std::uint64_t{n} << 56));
  h ^= h >> 33;
  h *= P2;
  h ^= h >> 29;
  h *= P3;
  return h ^ (h >> 32);
}

namespace {

// One entry at the start of data: its key and record, and its length in
// the log. Whole: 1; cut short by the end of data: 0; damaged or unable
// to be whole: -1.
int scan_entry(std::string_view data, std::uint64_t gen, RKEY* key, std::string_view* record,
               std::size_t* taken) {
  if (data.size() < static_cast<std::size_t>(LOGENTRYHEADER)) return 0;
  const char* e = data.data();
  std::uint32_t len = get<std::uint32_t>(e);
  std::memcpy(key->r_rkey, e + 4, 8);
  std::uint64_t check = get<std::uint64_t>(e + 12);
  if (len > LOGMAXRECORD) return -1;
  if (data.size() - static_cast<std::size_t>(LOGENTRYHEADER) < len) return 0;  // the rest is not here (yet)
  *record = data.substr(LOGENTRYHEADER, len);
  if (log_check(gen, *key, *record) != check) return -1;
  *taken = static_cast<std::size_t>(LOGENTRYHEADER) + len;
  return 1;
}

bool is_group(const RKEY& key) {
  return std::memcmp(key.r_rkey, LOGGROUPKEY.r_rkey, sizeof key.r_rkey) == 0;
}

}  // namespace

std::size_t log_scan(std::string_view data, std::uint64_t gen, bool* end,
                     const std::function<void(const RKEY&, std::string_view)>& each) {
  std::size_t at = 0;
  *end = false;
  for (;;) {
    RKEY key;
    std::string_view record;
    std::size_t taken;
    int got = scan_entry(data.substr(at), gen, &key, &record, &taken);
    if (got <= 0) {
      *end = got < 0;
      break;
    }
    if (!is_group(key)) {
      each(key, record);
      at += taken;
      continue;
    }
    // A group: its entries follow, all of them sound, or none is taken.
    if (record.size() != LOGGROUPRECORD) {
      *end = true;
      break;
    }
    const std::uint32_t count = get<std::uint32_t>(record.data());
    const std::uint64_t bytes = get<std::uint64_t>(record.data() + 4);
    const std::size_t first = at + taken;
    if (bytes > std::uint64_t{count} * (LOGENTRYHEADER + LOGMAXRECORD)) {
      *end = true;
      break;
    }
    if (data.size() - first < bytes) break;  // not all here (yet)
    std::string_view body = data.substr(first, static_cast<std::size_t>(bytes));
    std::size_t in = 0;
    std::uint32_t n = 0;
    for (; n < count; n++) {
      RKEY k;
      std::string_view r;
      std::size_t t;
      if (scan_entry(body.substr(in), gen, &k, &r, &t) <= 0 || is_group(k)) break;
      in += t;
    }
    if (n != count || in != body.size()) {
      *end = true;
      break;
    }
    for (in = 0; in < body.size();) {
      RKEY k;
      std::string_view r;
      std::size_t t;
      scan_entry(body.substr(in), gen, &k, &r, &t);
      each(k, r);
      in += t;
    }
    at = first + body.size();
  }
  return at;
}

namespace {

// The log file, made on the first entry.
void open_log(BTREE bt) {
  WriteLog& log = bt->b_log;
  if (log.fd.ok()) return;
  // No one else's log can be here: an open that finds one merges it.
  log.fd = FileHandle(file_layer().open(bpath(bt, LOGFILE), O_RDWR | O_CREAT | O_EXCL, 0666));
  if (!log.fd.ok()) FATAL();
  log.end = 0;
  bt->b_dirty_dirs.insert("");
}

// Appends an entry's header and bytes to out.
void encode_entry(std::uint64_t gen, const RKEY& key, std::string_view record, std::string& out) {
  unsigned char head[LOGENTRYHEADER];
  put(head, static_cast<std::uint32_t>(record.size()));
  std::memcpy(head + 4, key.r_rkey, 8);
  put(head + 12, log_check(gen, key, record));
  out.append(reinterpret_cast<const char*>(head), sizeof head);
  out.append(record);
}

// Writes the pieces at the end of the log with one write (the header
// first when the log is new).
void write_at_end(BTREE bt, const iovec* pieces, int n) {
  WriteLog& log = bt->b_log;
  unsigned char header[LOGHEADERSIZE];
  iovec iov[3];
  int k = 0;
  std::size_t want = 0;
  if (log.end == 0) {
    encode_header(log.gen, header);
    iov[k++] = {header, LOGHEADERSIZE};
  }
  for (int i = 0; i < n; i++)
    if (pieces[i].iov_len) iov[k++] = pieces[i];
  for (int i = 0; i < k; i++) want += iov[i].iov_len;
  ssize_t r = file_layer().pwritev(log.fd.get(), iov, k, log.end);
  if (r < 0 || static_cast<std::size_t>(r) != want) FATAL();
  log.end += r;
  log.unsynced = true;
}

}  // namespace

void log_append(BTREE bt, const RKEY& key, std::string_view record) {
  if (is_group(key)) FATAL();  // would be read back as a group
  open_log(bt);
  unsigned char head[LOGENTRYHEADER];
  put(head, static_cast<std::uint32_t>(record.size()));
  std::memcpy(head + 4, key.r_rkey, 8);
  put(head + 12, log_check(bt->b_log.gen, key, record));
  iovec iov[2] = {{head, sizeof head}, {const_cast<char*>(record.data()), record.size()}};
  write_at_end(bt, iov, 2);
}

void log_append_group(BTREE bt, const WriteBatch& batch) {
  open_log(bt);
  const std::uint64_t gen = bt->b_log.gen;
  std::string body;
  for (const auto& [key, record] : batch.records()) {
    if (record.size() > LOGMAXRECORD || is_group(key)) FATAL();
    encode_entry(gen, key, record, body);
  }
  unsigned char count[LOGGROUPRECORD];
  put(count, static_cast<std::uint32_t>(batch.size()));
  put(count + 4, static_cast<std::uint64_t>(body.size()));
  std::string group;
  encode_entry(gen, LOGGROUPKEY,
               std::string_view(reinterpret_cast<const char*>(count), sizeof count), group);
  iovec iov[2] = {{group.data(), group.size()}, {body.data(), body.size()}};
  write_at_end(bt, iov, 2);
}

void log_clear(BTREE bt) {
  WriteLog& log = bt->b_log;
  if (!log.fd.ok()) return;
  // Entries already synced must not go before the records they hold are
  // on disk in the blocks.
  if (log.synced && !sync_changed(bt)) FATAL();
  unsigned char head[LOGHEADERSIZE];
  encode_header(log.gen + 1, head);
  if (!write_all(log.fd.get(), head, LOGHEADERSIZE, 0)) FATAL();
  log.gen++;
  log.end = LOGHEADERSIZE;
  log.synced = false;
  log.unsynced = true;
}

bool log_sync(BTREE bt) {
  WriteLog& log = bt->b_log;
  if (!log.fd.ok() || !log.unsynced) return true;
  if (file_layer().fsync(log.fd.get()) != 0) return false;
  log.unsynced = false;
  if (log.end > LOGHEADERSIZE) log.synced = true;
  return true;
}

bool log_load(BTREE bt) {
  WriteLog& log = bt->b_log;
  FileHandle fd(file_layer().open(bpath(bt, LOGFILE), O_RDWR, 0));
  if (!fd.ok()) return errno == ENOENT;
  char head[LOGHEADERSIZE];
  ssize_t got = file_layer().pread(fd.get(), head, LOGHEADERSIZE, 0);
  if (got < 0) return false;
  log.fd = std::move(fd);
  log.end = LOGHEADERSIZE;
  log.synced = true;  // what a killed writer synced is not known
  // A header cut short, or never written (zeros a power cut can leave),
  // belongs to a log whose first entry was never stored; any other header
  // that is not a log's has been damaged, and the records the log holds
  // cannot be told from it.
  if (got < LOGHEADERSIZE) return true;
  if (std::memcmp(head, LOGMAGIC, sizeof LOGMAGIC) != 0) {
    if (std::all_of(head, head + LOGHEADERSIZE, [](char c) { return c == 0; })) return true;
    BTDAMAGED(bt, LOGFILE, "its header is not a log's");
  }
  log.gen = get<std::uint64_t>(head + 8);

  std::string buf;  // the file's bytes from log.end on
  constexpr std::size_t CHUNK = std::size_t{1} << 20;
  for (bool eof = false;;) {
    bool end;
    std::size_t taken = log_scan(buf, log.gen, &end, [&](const RKEY& key, std::string_view rec) {
      pending_put(bt, key, rec);
    });
    buf.erase(0, taken);
    log.end += static_cast<std::int64_t>(taken);
    if (end || eof) break;  // a damaged entry, or one torn at the end
    std::size_t had = buf.size();
    buf.resize(had + CHUNK);
    ssize_t n = file_layer().pread(log.fd.get(), buf.data() + had, CHUNK,
                                   log.end + static_cast<std::int64_t>(had));
    if (n < 0) return false;
    buf.resize(had + static_cast<std::size_t>(n));
    eof = n == 0;
  }
  return true;
}

bool log_remove(BTREE bt) {
  WriteLog& log = bt->b_log;
  log.fd.reset();
  log.end = 0;
  log.unsynced = log.synced = false;
  return file_layer().unlink(bpath(bt, LOGFILE)) == 0 || errno == ENOENT;
}
