// The record store: variable-length records under 8-character keys in a
// B-tree of 4096-byte index files and block files in a database directory.
//
// The database directory holds "key" (the key file: master index, next
// file key, open status; also the lock of the open status), the two-letter
// directories of index and block files ("aa/aa", "ab/aa", ...), and
// "xrefs" (the key allocator's, not touched here). While a writer has it
// open it also holds "log" (the write-ahead log, below) and the transient
// files "tmp1", "tmp2", ..., "spare1", ... and "journal" of changes being
// committed; a database closed cleanly has none of them. The file formats
// are in btree/layout.h; the log's in btree/log.cpp.
//
// Storing one record at a time: addrecord appends the record to the log
// with one write and keeps it pending in memory, where getrecord and
// isrecord find it. Pending records are merged into the block files, block
// by block in one commit, when the log passes its budget (8 MB), before
// anything reads the block files directly (traverse, readblock, bmaster,
// checkbtree), and at closebtree; the log is emptied only after that
// commit. A record longer than the log takes (64 KB) is stored into its
// block at once.
//
// Crash safety: no file is ever rewritten in place. A changed block or
// index is written in full under a temporary name and put in place of the
// old file in one step. A change of one file is that one step: an atomic
// exchange of the two names (or a rename where the file system cannot
// exchange). A change of several files (a split, a merge) writes every new
// file under a temporary name, then commits them with a small journal
// (itself written as "journal.tmp" and renamed to "journal"), applies the
// renames and any change of master, and removes the journal. An open that
// finds no one else in the database replays a journal left behind by a
// killed writer, then merges a log left behind (a torn last entry is
// ignored; storing a record again under its key is harmless) and removes
// it, so that a kill at any instant loses no record whose addrecord had
// returned. The key file is one 12-byte record written with a single
// write at offset 0.
//
// Durability: syncbtree puts on disk what was stored before it by fsyncing
// the log (and any files a merge changed); a merge that empties a log
// holding synced records first fsyncs the blocks it wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>

// A record key: exactly 8 characters, right-justified with blanks on the
// left, compared as 8 bytes.
struct RKEY {
  char r_rkey[8];
};
// A file key: directory number in the high 16 bits, file number in the low.
using FKEY = std::int32_t;

struct btree_s;  // the open database
using BTREE = btree_s*;
struct index_s;  // an index node or block header in memory (btree/layout.h)
using INDEX = index_s*;
using BLOCK = index_s*;

// The last record-store error: 0 none; 1 no such database directory; 2 key
// file; 3 index file; 4 block file; 5 name too long; 6 already open for
// writing; 7 the key file's open status is damaged (the forced reset mends
// it); 8 the key file is damaged.
extern int bterrno;
// The session's database.
extern BTREE BTR;

// Opens (and with cflag creates) the database in dir, for writing when writ
// is true and no one else has it open, else for reading; null with bterrno
// set on failure. The open status is changed under an exclusive lock of the
// key file. The session holds a lock of its own on the key file until it
// closes (shared for a reader, exclusive for the writer), so that a status
// left by a session that was killed is known and set back by the next
// open (brepaired), while one that a living session holds is kept.
[[nodiscard]] BTREE openbtree(const std::string& dir, bool cflag, bool writ);
// Gives back this session's reader count or writer mark (re-reading the
// count under the lock first); a writer first merges what is pending,
// syncs and removes the log. Closes the key file and frees btree (set BTR
// to null after). Safe to call from the final clean-up of a fatal stop.
// False with bterrno 2 when the key file cannot be written.
bool closebtree(BTREE btree);
// Flushes to disk what this session wrote (the log, the changed files and
// their directories); it does not merge the log. Run when a database is
// closed and at the end of every operation that changes the database; not
// run for every record.
[[nodiscard]] bool syncbtree(BTREE btree);

// The forced reset of the open status (option -f): sets k_ostat in dir's
// key file to 0, under the same lock as openbtree; a status that living
// sessions hold is left to them.
enum class ResetResult { ok, unreadable, unwritable };
[[nodiscard]] ResetResult resetbtree(const std::string& dir);

// Accessors of the open database.
const std::string& bbasedir(BTREE btree);
bool bwrite(BTREE btree);   // this session has write access
// The open found the open status of a session that had been killed (a
// writer mark or reader counts that no living session held) and set it
// back, finishing what the killed writer left, as the forced reset would.
bool brepaired(BTREE btree);
int bostat(BTREE btree);    // the key file's open status as this session holds it
// The master index (owned by btree), with what is pending merged first.
INDEX bmaster(BTREE btree);

// True when a file at path (or the file a link at path leads to) would lie
// inside a database directory: bt's (which may be null), or any that holds
// a key file; *dbdir (when given) is then that directory. No file is ever
// written there but the store's own.
bool in_database_dir(BTREE bt, const std::string& path, std::string* dbdir = nullptr);

RKEY str2rkey(std::string_view str);
std::string rkey2str(const RKEY& rkey);
// "ab/ac" for directory 1, file 2, and back.
std::string fkey2path(FKEY fkey);
FKEY path2fkey(std::string_view path);
// Position of fkey in the order in which new files are created (0 for
// "aa/aa", 1 for "ab/aa", 2 for "ab/ab", 3 for "aa/ab", ...).
std::int64_t fkey_ordinal(FKEY fkey);

// Stores the bytes of record under rkey, replacing any record with that key
// (in the log, or in bulk mode in memory; see above). Always true: a store
// that fails is the fatal stop (the result stays for callers that check).
bool addrecord(BTREE btree, const RKEY& rkey, std::string_view record);
// A grouped write: records that must reach the database together (a
// family and the persons it names, a person and its index records). Put
// them into a WriteBatch and store it with commitbatch: a process killed
// at any instant leaves every record of the batch stored or none of them,
// and a batch whose commitbatch returned is kept like any stored record.
// A later put of a key replaces its record in the batch.
class WriteBatch {
 public:
  struct KeyLess {
    bool operator()(const RKEY& a, const RKEY& b) const {
      return std::memcmp(a.r_rkey, b.r_rkey, sizeof a.r_rkey) < 0;
    }
  };
  using Records = std::map<RKEY, std::string, KeyLess>;

  void put(const RKEY& rkey, std::string_view record) {
    records_[rkey].assign(record.data() ? record.data() : "", record.size());
  }
  bool empty() const { return records_.empty(); }
  std::size_t size() const { return records_.size(); }
  // The records in key order.
  const Records& records() const { return records_; }
  void clear() { records_.clear(); }

 private:
  Records records_;
};
// Stores every record of batch as one write: in the log as one group
// (which an open merges whole or not at all), or, when a record is too
// long for the log, merged into the blocks with everything pending in one
// journalled commit; in bulk mode the records are pending together.
// Cannot fail: a failed write is the fatal stop.
void commitbatch(BTREE btree, const WriteBatch& batch);

// The record under rkey; empty when it is absent or empty.
std::string getrecord(BTREE btree, const RKEY& rkey);
// True when the key is present, even with an empty record.
bool isrecord(BTREE btree, const RKEY& rkey);
// Stores the whole content of file; false when it cannot be opened or read.
[[nodiscard]] bool addfile(BTREE btree, const RKEY& rkey, const std::string& file);
// Writes the record to file (created or truncated); false when there is no
// such record (or it is empty), or the file cannot be written.
[[nodiscard]] bool getfile(BTREE btree, const RKEY& rkey, const std::string& file);

// The same on the session's database, keys given as strings (store_record
// is always true, as addrecord).
std::string retrieve_record(std::string_view key);
bool store_record(std::string_view key, std::string_view rec);
[[nodiscard]] bool retrieve_file(std::string_view key, const std::string& file);
[[nodiscard]] bool store_file(std::string_view key, const std::string& file);

// Walks the subtree under index (what is pending merged first; the master
// asked for is then the master after the merge), children in key order,
// each read from disk past the cache: ifunc is called on every index
// before its children, dfunc on every block header; a false result (or a
// child that cannot be read) stops the walk with false. A null index gives false; a null
// function counts as one that gives true.
using IndexFunc = std::function<bool(BTREE, INDEX)>;
[[nodiscard]] bool traverse(BTREE btree, INDEX index, const IndexFunc& ifunc, const IndexFunc& dfunc);

// The records of one block file, read with one open and one read.
struct BlockRecords;
// Reads block fkey whole (what is pending merged first); false with
// bterrno 4 when it cannot be read.
[[nodiscard]] bool readblock(BTREE btree, FKEY fkey, BlockRecords* out);

// Bulk loading (the GEDCOM import). beginbulk first merges what the log
// holds. Between beginbulk and endbulk, addrecord keeps records in memory
// only, not in the log, and getrecord and isrecord see them. When their
// size passes the budget they are merged block by block into new files
// under temporary names, which stay part of one open change (getrecord
// and isrecord see them there), and the memory is free again; flushbulk
// and endbulk merge the rest into that change and commit it whole, like a
// split. Anything that reads the files directly commits it first too. The
// database is whole at every instant and holds either all the records of
// a flush or none of them: bulk records not yet flushed are lost by a
// kill or a fatal stop (the next open removes their files). flushbulk and
// endbulk are always true: a merge that fails is the fatal stop. closebtree
// flushes too, except from inside a failed store, fetch or merge (records
// in the log are then merged by the next open).
inline constexpr std::size_t BULKBUDGET = std::size_t{128} << 20;
void beginbulk(BTREE btree, std::size_t budget = BULKBUDGET);
bool flushbulk(BTREE btree);
// In bulk mode: writes the records waiting into new files of the open
// change now, as when they pass the budget, without committing it (their
// writes then go to disk while the caller does other work).
void spillbulk(BTREE btree);
bool endbulk(BTREE btree);
bool inbulk(BTREE btree);
// Leaves bulk mode forgetting the records not yet flushed (and removing
// the files of those already written aside), so that an operation stopped
// part way (a fatal stop, a caught signal) leaves the database as its last
// flush left it (records stored before beginbulk are kept: it merged
// them).
void dropbulk(BTREE btree);

// Checks every invariant of the database on disk: node types and counts,
// separators strictly increasing, each key within its separators' range,
// records back to back, file sizes matching headers, every leaf at one
// depth, no file used twice, k_fkey beyond every file in use, no journal
// left. What is pending is merged first. False with the first fault in
// *why.
[[nodiscard]] bool checkbtree(BTREE btree, std::string* why);
