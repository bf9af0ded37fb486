// The record store's own declarations, shared by its modules and tests.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "btree/btree.h"
#include "btree/file_layer.h"
#include "btree/layout.h"
#include "support/fatal.h"

using NodePtr = std::shared_ptr<index_s>;
class Txn;

// Records stored and not yet merged into the tree: in bulk mode, and
// those of the write-ahead log.
struct Pending {
  std::size_t bytes = 0;  // what the records hold in memory, roughly
  std::map<RKEY, std::string> records;
};

// Records stored in bulk mode and not yet merged (see btree/bulk_records.cpp):
// their bytes back to back in large chunks and an entry each, in the order
// stored (a key stored again has a later entry, which wins); no allocation
// a record. Lookups, rare while loading, go through an open-addressing
// table brought up to date when one is made.
class BulkRecords {
 public:
  struct Record {
    RKEY key;
    std::string_view bytes;
  };
  void put(const RKEY& key, std::string_view record);
  // The record under key, if there is one.
  std::optional<std::string_view> find(const RKEY& key);
  bool empty() const { return records_.empty(); }
  // What they hold in memory, roughly.
  std::size_t bytes() const { return bytes_; }
  // The records in key order, the last stored of each key (valid until the
  // next put or clear).
  std::vector<Record> sorted() const;
  // Forgets every record; with keep_memory, the chunks of bytes are kept
  // for the records to come.
  void clear(bool keep_memory = false);

 private:
  // The slot of key (or the empty one where it would go): a slot holds the
  // high half of the key's hash and entry index + 1 (0 when empty), so
  // that other keys are passed over without their entries being read.
  std::size_t slot_of(const RKEY& key, std::uint64_t hash) const;
  // Enters the entries stored since the last lookup into the table.
  void index_new();
  // Keys of a letter and a number (the keys of records: I12, F7) are also
  // noted in a bit of their number, so that looking up one that is not
  // there (as the key allocator does for each new key) reads only that
  // bit; the table is made only for the others.
  // Whether key is of that form, with its letter (from 0) and number.
  static bool numbered(const RKEY& key, std::size_t* letter, std::uint32_t* number);
  std::vector<std::uint64_t> numbers_[26];
  std::vector<std::string> chunks_;   // never grown past their capacity
  std::size_t used_ = 0;              // the chunk being filled
  // Records too large for a chunk (large index records, say), each in
  // memory of its own, given back at each clear.
  std::vector<std::unique_ptr<char[]>> large_;
  std::vector<Record> records_;       // in the order stored
  std::vector<std::uint64_t> slots_;  // a power of two of them
  std::size_t indexed_ = 0;           // entries in the table
  std::size_t bytes_ = 0;
};

// The write-ahead log of a writer session (see btree/log.cpp).
struct WriteLog {
  FileHandle fd;              // open from the first entry on
  std::int64_t end = 0;       // where the next entry goes (0: no file yet)
  std::uint64_t gen = 1;      // generation of the entries now in the log
  bool unsynced = false;      // written since the last sync
  bool synced = false;        // some entries of this generation were synced
};

struct btree_s {
  std::string b_basedir;
  NodePtr b_master;         // the master index, always in memory
  FileHandle b_kfp;         // the key file, open for the session; also the lock
  KEYFILE b_kfile;          // the key file as last read or written
  int b_ncache = 0;         // slots of the index cache
  std::vector<NodePtr> b_cache;  // most recently placed first; nulls follow the used slots
  bool b_write = false;
  bool b_repaired = false;  // the open found a status no living session held

  // Block and index files open for reading, by FKEY (oldest first).
  std::vector<std::pair<FKEY, int>> b_fds;
  // Files and directories changed since the last sync (relative paths; ""
  // is the database directory itself).
  std::set<std::string> b_dirty_files, b_dirty_dirs;
  // Old block files kept under temporary names ("spare1", ...) for reuse
  // as the next new block file, with their sizes and descriptors (open for
  // writing, or -1).
  struct Spare {
    std::string name;
    std::int64_t size;
    int fd;
    // Given back by an exchange that is not yet on disk: after a power cut
    // its bytes may still be the block's, so it is not written over until
    // the directories are synced.
    bool released = false;
  };
  std::vector<Spare> b_spares;
  int b_nspares = 0;
  Pending b_pending;
  BulkRecords b_bulkrecs;         // in bulk mode, the records pending
  bool b_bulk = false;            // in bulk mode
  std::size_t b_bulkbudget = 0;   // bulk mode merges when pending bytes pass this
  // In bulk mode, the one change that the records merged so far went
  // into, under temporary names; committed when bulk mode is flushed or
  // ended, or anything reads the files directly. Null when none is open.
  std::unique_ptr<Txn> b_bulktxn;
  // The block a lookup in the bulk change last came to, with the keys it
  // covers, while no index of the change has changed since (b_txnchanges
  // counts the changes of any change's indexes).
  struct {
    FKEY block = 0;
    std::optional<RKEY> lower, upper;
    std::uint64_t at = 0;
  } b_bulklast;
  std::uint64_t b_txnchanges = 1;
  int b_ntemps = 0;               // temporary names given ("tmp1", "tmp2", ...)
  WriteLog b_log;
  std::size_t b_logbudget;        // the log is merged when it passes this size
  int b_busy = 0;  // inside a store operation

  btree_s();

  ~btree_s();
};

// Marks btree busy for the life of one store operation.
class BusyGuard {
 public:
  explicit BusyGuard(BTREE bt) : bt_(bt) { bt_->b_busy++; }
  ~BusyGuard() { bt_->b_busy--; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  BTREE bt_;
};

inline constexpr int BTCACHESIZE = 20;
inline constexpr int MAXDEPTH = 16;     // far deeper than 676 x 676 files allow
inline constexpr std::size_t MAXDIRLEN = 150;
// At most this many block and index files are kept open (fewer when the
// process may open few files: see open_fd_limit).
inline constexpr int MAXOPENFDS = 512;
int open_fd_limit();
// Blocks up to this many bytes of records are rewritten through memory.
inline constexpr std::int64_t MAXBUFFEREDBLOCK = std::int64_t{4} << 20;

// Paths.
std::string bpath(BTREE bt, std::string_view rel);
// Damage found in a file of bt's database (rel: its name in the database
// directory): the fatal stop, naming the file and what is wrong with it.
#define BTDAMAGED(bt, rel, what) DAMAGED((bt)->b_basedir, bpath((bt), (rel)), (what))
std::string fkeypath(BTREE bt, FKEY fkey);
bool valid_fkey(FKEY fkey);

// A new database's files.
bool initbtree(const std::string& basedir);

// Directories (created with mkdir(2) through the file layer).
bool klmkdir(const std::string& dir);
bool mkalldirs(const std::string& path);

// The key file.
bool write_keyfile(int fd, const KEYFILE& kf);
bool read_keyfile(int fd, KEYFILE* kf);
void nextfkey(BTREE bt);
// A new file key for a block (the key file rewritten); fatal on failure.
FKEY crtblock(BTREE bt);
// A new empty index in memory with the next file key (the key file
// rewritten). Its file is written when the change that made it commits.
NodePtr crtindex(BTREE bt);

// Index and block headers; the index cache.
void initcache(BTREE bt, int n);
// Reads the header of fkey; null with bterrno 3 when the file cannot be
// opened. A damaged file (a short or impossible header, one that names
// another file key, a size that is not the header's) is fatal.
NodePtr readindex(BTREE bt, FKEY fkey);
// The same checks on the header of fkey's file open at fd, read into node.
void read_header(BTREE bt, FKEY fkey, int fd, index_s* node);
// Replaces the whole file of index->i_self (through a temporary file).
void writeindex(BTREE bt, const index_s& index);
NodePtr getindex(BTREE bt, FKEY fkey);
void putindex(BTREE bt, const NodePtr& index);
void putheader(BTREE bt, const NodePtr& block);
void cacheindex(BTREE bt, const NodePtr& node);
int incache(BTREE bt, FKEY fkey);
// A descriptor of fkey's file open for reading (kept open until the file
// is replaced); -1 when it cannot be opened.
int node_fd(BTREE bt, FKEY fkey);
void forget_fd(BTREE bt, FKEY fkey);
// Takes fkey's descriptor out of the cache (the caller owns it); -1 when
// there is none.
int detach_fd(BTREE bt, FKEY fkey);
void forget_all_fds(BTREE bt);

// Writes a new block file under a temporary name: its header, then record
// bytes from memory (gathered into few writes) or copied from an old block
// file inside the kernel.
class BlockWriter {
 public:
  // size: the length the new file will have.
  // fd: the temporary file already open for writing, not longer than size.
  BlockWriter(BTREE bt, const std::string& temp, std::int64_t size, const index_s& header,
              int fd = -1);
  void append(std::string_view bytes);
  void copy(int fd, std::int64_t off, std::int64_t len);
  // Writes what is pending; the file stays open for reading (release it).
  void finish();
  int release() { return fd_.release(); }

 private:
  void flush();
  FileHandle fd_;
  std::int64_t pos_ = 0;
  unsigned char header_[BTNODESIZE];
  std::vector<std::pair<const char*, std::size_t>> pieces_;
  std::size_t pending_ = 0;
};

// A spare file not longer than size to write a new block into (or a new
// name); and a file given back to the spares after an exchange.
std::string take_spare(BTREE bt, std::int64_t size, int* fd);
void keep_spare(BTREE bt, const std::string& name, std::int64_t size, int fd);
inline constexpr std::size_t MAXSPARES = 64;

// One record of a block being built: its key and length, and where its
// bytes come from: memory (mem), or the old block file at oldoff.
struct BlockEntry {
  RKEY key;
  std::int32_t len = 0;
  std::int64_t oldoff = -1;
  const char* mem = nullptr;
};
// Writes entries [first, last) as block self under temp; its header. With
// keepfd, the new file's descriptor (open for reading) is stored there.
NodePtr write_block(BTREE bt, const std::string& temp, FKEY self, FKEY parent,
                    const std::vector<BlockEntry>& entries, std::size_t first, std::size_t last,
                    int oldfd, int* keepfd = nullptr, int tempfd = -1);
// Keeps fd as the descriptor of fkey's file.
void adopt_fd(BTREE bt, FKEY fkey, int fd);

// A change of several files, committed at once (see btree.h).
class Txn {
 public:
  explicit Txn(BTREE bt);
  // The node (index or block header) as this change sees it.
  NodePtr node(FKEY fkey);
  // This change's own copy of an existing index, to be changed.
  index_s* change(FKEY fkey);
  // A new index made by this change.
  void add_new(const NodePtr& index);
  // A block already written under temp. A block this change wrote before
  // has that earlier file removed.
  void add_block(const std::string& temp, const NodePtr& header);
  // Reads block fkey whole, as this change sees it.
  bool read_block(FKEY fkey, BlockRecords* out);
  // Reads len bytes at offset off of the records of block fkey, as this
  // change sees it.
  void read_bytes(FKEY fkey, std::int64_t off, std::int64_t len, std::string* out);
  // Forgets the change, removing the files written for it.
  void abandon();
  void set_master(FKEY fkey);
  FKEY master() const { return master_; }
  BTREE btree() const { return bt_; }
  // The next temporary file name: "tmp1", "tmp2", ... (never one given
  // before in the session).
  std::string temp_name();
  // Writes the changed indexes, commits, and puts the new nodes in the
  // cache. Fatal on any failure.
  void commit();
  // After a commit of one file: whether the old file now has the
  // temporary name (an exchange, not a rename).
  bool exchanged() const { return exchanged_; }

 private:
  BTREE bt_;
  FKEY master_;
  bool master_changed_ = false;
  bool exchanged_ = false;
  std::map<FKEY, NodePtr> nodes_;
  // The file of every block written, by file key. A large change (a bulk
  // load) writes thousands: only the headers of the last few written or
  // read are kept in memory, the others are read back from their files
  // when needed.
  std::map<FKEY, std::string> block_temps_;
  std::map<FKEY, NodePtr> block_headers_;
  std::deque<FKEY> recent_;  // the blocks of block_headers_, oldest first
  // Keeps header among the last few, the oldest forgotten.
  void remember_header(const NodePtr& header);
};

// Replays a journal left in the database directory (renames whose source
// exists, then the change of master into the key file through fd and kf),
// then removes it. True when there was none or the replay succeeded.
bool replay_journal(const std::string& basedir, int keyfd, KEYFILE* kf);
// Removes temporary files left by a change that never committed.
void remove_stale_temps(const std::string& basedir);
inline constexpr const char* JOURNAL = "journal";
inline constexpr const char* JOURNALTMP = "journal.tmp";

// The checks of one descent from the master to a block, each of which
// ends in the fatal stop naming the damaged file: no index is passed twice
// (a child that leads back up the tree) or deeper than MAXDEPTH, every
// child is a file key, a child's file can be read, and the block reached
// holds only keys between the separators that led to it.
class DescentCheck {
 public:
  explicit DescentCheck(BTREE bt) : bt_(bt) {}
  // Before the child at pos of index is followed; its file key.
  FKEY down(const index_s& index, int pos);
  // The child node read for the last down (null when it could not be).
  void reached(const NodePtr& child);
  // The block the descent ends at.
  void at_block(const index_s& block);

 private:
  BTREE bt_;
  FKEY passed_[MAXDEPTH + 1] = {};
  int npassed_ = 0;
  FKEY child_ = 0;  // the child of the last down
  std::optional<RKEY> lo_, hi_;  // the separators around the way taken
};

// Descent to the block for key. With repair, indexes whose i_parent is
// stale are rewritten and the block's i_parent is set in memory. path
// receives the indexes passed, master first.
NodePtr descend(BTREE bt, const RKEY& key, bool repair, std::vector<FKEY>* path);
// The child of index for key.
FKEY child_for(const index_s& index, const RKEY& key, int* pos = nullptr);
// Binary search of a block: the position found or of insertion.
int search_block(const index_s& block, const RKEY& key, bool* found);
// Inserts separator rkey for child fkey into path[level], splitting as needed.
void addkey(Txn& txn, const std::vector<FKEY>& path, std::size_t level, const RKEY& rkey,
            FKEY fkey);

// Pending records (bulk mode and the write-ahead log).
void pending_put(BTREE bt, const RKEY& key, std::string_view record);
// The pending record under key, if there is one.
std::optional<std::string_view> pending_find(BTREE bt, const RKEY& key);
// Merges every pending record into the tree in one commit (with what bulk
// mode wrote before), then empties the log. Fatal on failure.
void merge_pending(BTREE bt);
// In bulk mode: writes the pending records into the open bulk change
// (opened first when there is none), not committing it, so that the
// memory they held is free again. Fatal on failure.
void write_bulk(BTREE bt);
// In bulk mode with an open bulk change: whether key is in the tree as
// that change has it, with its record in *rec when rec is given.
bool bulk_fetch(BTREE bt, const RKEY& key, std::string* rec);
// Whether anything is pending (records, or log entries to empty).
bool has_pending(BTREE bt);
// Reads a block file whole, as it is on disk: fkey's own file, or the
// file rel of the database directory that holds fkey's new content.
bool read_block_file(BTREE bt, FKEY fkey, BlockRecords* out, const std::string& rel = {});

// The write-ahead log "log" in the database directory: one entry per
// record stored in normal mode, merged into the tree when the log passes
// its budget, before anything reads the block files directly, and at
// close. Records longer than LOGMAXRECORD are stored into their block at
// once instead.
inline constexpr const char* LOGFILE = "log";
inline constexpr std::size_t LOGBUDGET = std::size_t{8} << 20;
inline constexpr std::size_t LOGMAXRECORD = std::size_t{64} << 10;
inline constexpr std::int64_t LOGHEADERSIZE = 16;   // magic, generation
inline constexpr std::int64_t LOGENTRYHEADER = 20;  // length, key, check
// Appends one entry (one write); fatal on failure.
void log_append(BTREE bt, const RKEY& key, std::string_view record);
// Appends the records of batch as one group (one write): a group entry
// (under LOGGROUPKEY, holding the number of entries that follow and their
// length) and the entries. An open merges a group only when every entry
// of it is whole and sound. Each record must fit in the log. Fatal on
// failure.
void log_append_group(BTREE bt, const WriteBatch& batch);
inline constexpr RKEY LOGGROUPKEY = {{'\0', 'g', 'r', 'o', 'u', 'p', '\0', '\0'}};
inline constexpr std::size_t LOGGROUPRECORD = 12;  // count (uint32), length (uint64)
// After a merge: a new, empty generation (the merged blocks synced first
// when entries of the old one had been synced). Fatal on failure.
void log_clear(BTREE bt);
// Fsyncs what was written to the log since the last sync.
bool log_sync(BTREE bt);
// At open: loads the entries of a log left by a killed writer into the
// pending records; a torn or damaged entry ends the log. False when the
// log cannot be read.
bool log_load(BTREE bt);
// Closes and removes the log file.
bool log_remove(BTREE bt);
// The check of an entry: a hash of the generation, length, key and bytes.
std::uint64_t log_check(std::uint64_t gen, const RKEY& key, std::string_view record);
// Scans whole entries of generation gen from data (which begins at an
// entry): calls each(key, record) for every sound one and gives the bytes
// taken. *end is set when an entry is damaged or cannot be whole (the log
// ends there); an entry cut short by the end of data leaves it unset. A
// group is taken whole: each is called for its entries only once all of
// them are in data and sound; a damaged one ends the log at the group.
std::size_t log_scan(std::string_view data, std::uint64_t gen, bool* end,
                     const std::function<void(const RKEY&, std::string_view)>& each);
// Fsyncs the files and directories changed since the last sync (not the
// log).
bool sync_changed(BTREE bt);
// Fsyncs the directories changed since the last sync.
bool sync_dirs(BTREE bt);
// Fsyncs the file or directory at path; and several files, all their
// writes started before the first is waited for.
bool sync_path(const std::string& path);
bool sync_paths(const std::vector<std::string>& paths);
