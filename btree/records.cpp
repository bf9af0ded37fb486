// Storing, fetching and testing records.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "btree/btree_impl.h"
#include "support/fatal.h"
#include "support/strings.h"

FKEY child_for(const index_s& index, const RKEY& key, int* pos) {
  // The last separator not above key: the child after it holds the key.
  const RKEY* first = index.i_rkeys + 1;
  const RKEY* last = first + index.i_nkeys;
  int i = static_cast<int>(std::upper_bound(first, last, key) - first);
  if (pos) *pos = i;
  return index.i_fkeys[i];
}

int search_block(const index_s& block, const RKEY& key, bool* found) {
  int lo = 0, hi = block.i_nkeys - 1;
  *found = false;
  while (lo <= hi) {
    int md = (lo + hi) / 2;
    int c = rkeycmp(key, block.i_rkeys[md]);
    if (c < 0) {
      hi = md - 1;
    } else if (c > 0) {
      lo = md + 1;
    } else {
      *found = true;
      return md;
    }
  }
  return lo;
}

FKEY DescentCheck::down(const index_s& index, int pos) {
  const std::string at = fkey2path(index.i_self);
  if (npassed_ > MAXDEPTH) BTDAMAGED(bt_, at, "the tree below the master is deeper than it can be");
  passed_[npassed_++] = index.i_self;
  FKEY child = index.i_fkeys[pos];
  if (!valid_fkey(child)) BTDAMAGED(bt_, at, strprintf("its child %d is not a file key", child));
  for (int i = 0; i < npassed_; i++)
    if (passed_[i] == child)
      BTDAMAGED(bt_, at, "its child " + fkey2path(child) + " leads back up the tree");
  if (pos > 0) lo_ = index.i_rkeys[pos];
  if (pos < index.i_nkeys) hi_ = index.i_rkeys[pos + 1];
  child_ = child;
  return child;
}

void DescentCheck::reached(const NodePtr& child) {
  if (child) return;
  const std::string at = fkey2path(passed_[npassed_ - 1]);
  if (errno == ENOENT) BTDAMAGED(bt_, at, "its child " + fkey2path(child_) + " is missing");
  FATAL();  // a file that is there but cannot be opened
}

void DescentCheck::at_block(const index_s& block) {
  int n = block.i_nkeys;
  if (n == 0) return;
  if ((lo_ && block.i_rkeys[0] < *lo_) || (hi_ && !(block.i_rkeys[n - 1] < *hi_)))
    BTDAMAGED(bt_, fkey2path(block.i_self),
              "its keys lie outside the separators of index " + fkey2path(passed_[npassed_ - 1]));
}

NodePtr descend(BTREE bt, const RKEY& key, bool repair, std::vector<FKEY>* path) {
  NodePtr node = bt->b_master;
  if (!node) FATAL();
  DescentCheck check(bt);
  FKEY from = 0;
  while (node->is_index()) {
    if (repair && node->i_parent != from) {
      if (node == bt->b_master) BTDAMAGED(bt, fkey2path(node->i_self), "the master has a parent");
      node->i_parent = from;
      writeindex(bt, *node);
    }
    if (path) path->push_back(node->i_self);
    from = node->i_self;
    int pos;
    child_for(*node, key, &pos);
    node = getindex(bt, check.down(*node, pos));
    check.reached(node);
  }
  check.at_block(*node);
  if (repair) node->i_parent = from;
  return node;
}

namespace {

// The entries of block hdr with the new record put at lo: replacing the
// old one when found, inserted before it otherwise.
// Old records come from olddata (the old block's bytes) when it is given.
std::vector<BlockEntry> merged_entries(const index_s& hdr, int lo, bool found, const RKEY& key,
                                       std::string_view record, const char* olddata) {
  const char* mem = record.data() ? record.data() : "";
  std::vector<BlockEntry> entries;
  entries.reserve(static_cast<std::size_t>(hdr.i_nkeys) + 1);
  for (int i = 0; i < hdr.i_nkeys; i++) {
    if (i == lo) entries.push_back({key, static_cast<std::int32_t>(record.size()), -1, mem});
    if (i == lo && found) continue;
    entries.push_back({hdr.i_rkeys[i], hdr.i_lens[i], hdr.i_offs[i],
                       olddata ? olddata + hdr.i_offs[i] : nullptr});
  }
  if (lo == hdr.i_nkeys)
    entries.push_back({key, static_cast<std::int32_t>(record.size()), -1, mem});
  return entries;
}

// Replaces block hdr by one holding entries, as one change: written into
// a spare file, which is then swapped into place (the old file becoming a
// spare, with its descriptor).
void rewrite_block(BTREE bt, Txn& txn, const index_s& hdr, const std::vector<BlockEntry>& entries,
                   int oldfd) {
  std::int64_t newsize = BTNODESIZE;
  for (const BlockEntry& e : entries) newsize += e.len;
  int tempfd;
  std::string temp = take_spare(bt, newsize, &tempfd);
  int newfd = -1;
  txn.add_block(temp, write_block(bt, temp, hdr.i_self, hdr.i_parent, entries, 0,
                                  entries.size(), oldfd, &newfd, tempfd));
  oldfd = detach_fd(bt, hdr.i_self);
  txn.commit();
  if (txn.exchanged())
    keep_spare(bt, temp, BTNODESIZE + hdr.data_size(), oldfd);
  else if (oldfd >= 0)
    file_layer().close(oldfd);
  adopt_fd(bt, hdr.i_self, newfd);
}

// Stores one record straight into its block: the block rewritten, or
// split in two, as one change.
void store_in_block(BTREE bt, const RKEY& key, std::string_view record) {
  std::vector<FKEY> path;
  NodePtr hdr = descend(bt, key, true, &path);
  if (hdr->i_nkeys > MAXBLOCKRECS) FATAL();
  bool found;
  int lo = search_block(*hdr, key, &found);
  int oldfd = node_fd(bt, hdr->i_self);
  if (oldfd < 0) FATAL();
  // A block of common size is read in one piece and written out with its
  // new record in one gathered write; a huge one is copied in the kernel.
  std::string olddata;
  if (hdr->data_size() <= MAXBUFFEREDBLOCK) {
    olddata.resize(static_cast<std::size_t>(hdr->data_size()));
    if (!read_all(oldfd, olddata.data(), olddata.size(), BTNODESIZE)) FATAL();
  }
  std::vector<BlockEntry> entries =
      merged_entries(*hdr, lo, found, key, record,
                     hdr->data_size() <= MAXBUFFEREDBLOCK ? olddata.data() : nullptr);

  Txn txn(bt);
  if (entries.size() <= MAXBLOCKRECS) {
    rewrite_block(bt, txn, *hdr, entries, oldfd);
    return;
  }
  std::string left = txn.temp_name();
  // A 255th record: the left half keeps 127 records, a new block on the
  // right takes 128, and its first key goes up into the parent.
  const std::size_t half = MAXBLOCKRECS / 2;
  txn.add_block(left, write_block(bt, left, hdr->i_self, hdr->i_parent, entries, 0, half, oldfd));
  FKEY rfkey = crtblock(bt);
  std::string right = txn.temp_name();
  txn.add_block(right, write_block(bt, right, rfkey, hdr->i_parent, entries, half,
                                   entries.size(), oldfd));
  addkey(txn, path, path.size() - 1, entries[half].key, rfkey);
  txn.commit();
}

}  // namespace

bool addrecord(BTREE bt, const RKEY& key, std::string_view record) {
  if (!bt->b_write) FATAL();
  if (record.size() > INT32_MAX) FATAL();
  BusyGuard busy(bt);
  if (bt->b_bulk) {
    bt->b_bulkrecs.put(key, record);
    if (bt->b_bulkrecs.bytes() > bt->b_bulkbudget) write_bulk(bt);
    return true;
  }
  if (record.size() > LOGMAXRECORD) {
    // A long record goes into its block at once. An older version still
    // in the log is merged first, so that the log never holds a record
    // older than the tree's.
    if (pending_find(bt, key)) merge_pending(bt);
    store_in_block(bt, key, record);
    return true;
  }
  log_append(bt, key, record);
  pending_put(bt, key, record);
  if (bt->b_log.end > static_cast<std::int64_t>(bt->b_logbudget)) merge_pending(bt);
  return true;
}

void commitbatch(BTREE bt, const WriteBatch& batch) {
  if (!bt->b_write) FATAL();
  if (batch.empty()) return;
  BusyGuard busy(bt);
  bool fits = true;
  for (const auto& [key, record] : batch.records()) {
    if (record.size() > INT32_MAX) FATAL();
    fits = fits && record.size() <= LOGMAXRECORD;
  }
  if (bt->b_bulk || !fits) {
    // Pending together, then (for a record too long for the log) merged
    // with what the log holds in one journalled commit.
    for (const auto& [key, record] : batch.records()) pending_put(bt, key, record);
    if (!bt->b_bulk || bt->b_pending.bytes > bt->b_bulkbudget) merge_pending(bt);
    return;
  }
  if (batch.size() == 1) {
    const auto& [key, record] = *batch.records().begin();
    log_append(bt, key, record);
  } else {
    log_append_group(bt, batch);
  }
  for (const auto& [key, record] : batch.records()) pending_put(bt, key, record);
  if (bt->b_log.end > static_cast<std::int64_t>(bt->b_logbudget)) merge_pending(bt);
}

void addkey(Txn& txn, const std::vector<FKEY>& path, std::size_t level, const RKEY& rkey,
            FKEY fkey) {
  index_s* ix = txn.change(path[level]);
  int n = ix->i_nkeys;
  if (n > MAXINDEXKEYS) FATAL();
  int lo = 1, hi = n;
  while (lo <= hi) {
    int md = (lo + hi) / 2;
    int c = rkeycmp(rkey, ix->i_rkeys[md]);
    if (c == 0) FATAL();
    if (c < 0)
      hi = md - 1;
    else
      lo = md + 1;
  }
  for (int i = n; i >= lo; i--) {
    ix->i_rkeys[i + 1] = ix->i_rkeys[i];
    ix->i_fkeys[i + 1] = ix->i_fkeys[i];
  }
  ix->i_rkeys[lo] = rkey;
  ix->i_fkeys[lo] = fkey;
  ix->i_nkeys = static_cast<std::int16_t>(++n);
  if (n <= MAXINDEXKEYS) return;

  // A 339th separator: the old index keeps keys 1..169 and children
  // 0..169; a new index takes entries 170..339 into 0..169, where its
  // entry 0 holds the separator that goes up.
  const int keep = (MAXINDEXKEYS + 1) / 2;
  NodePtr nw = crtindex(txn.btree());
  for (int i = 0; i <= keep; i++) {
    nw->i_rkeys[i] = ix->i_rkeys[keep + 1 + i];
    nw->i_fkeys[i] = ix->i_fkeys[keep + 1 + i];
    ix->i_rkeys[keep + 1 + i] = RKEY{};
    ix->i_fkeys[keep + 1 + i] = 0;
  }
  nw->i_nkeys = static_cast<std::int16_t>(keep);
  ix->i_nkeys = static_cast<std::int16_t>(keep);
  txn.add_new(nw);
  RKEY up = nw->i_rkeys[0];
  if (level > 0) {
    addkey(txn, path, level - 1, up, nw->i_self);
    return;
  }
  // The master split: a new master above the old one and the new index.
  NodePtr master = crtindex(txn.btree());
  master->i_nkeys = 1;
  master->i_fkeys[0] = ix->i_self;
  master->i_rkeys[1] = up;
  master->i_fkeys[1] = nw->i_self;
  txn.add_new(master);
  txn.set_master(master->i_self);
}

std::string getrecord(BTREE bt, const RKEY& key) {
  if (auto rec = pending_find(bt, key)) return std::string(*rec);
  BusyGuard busy(bt);
  if (bt->b_bulktxn) {
    std::string rec;
    bulk_fetch(bt, key, &rec);
    return rec;
  }
  NodePtr hdr = descend(bt, key, false, nullptr);
  bool found;
  int i = search_block(*hdr, key, &found);
  if (!found || hdr->i_lens[i] == 0) return {};
  int fd = node_fd(bt, hdr->i_self);
  if (fd < 0) FATAL();
  std::string rec(static_cast<std::size_t>(hdr->i_lens[i]), '\0');
  if (!read_all(fd, rec.data(), rec.size(), BTNODESIZE + hdr->i_offs[i])) FATAL();
  return rec;
}

bool isrecord(BTREE bt, const RKEY& key) {
  if (pending_find(bt, key)) return true;
  BusyGuard busy(bt);
  if (bt->b_bulktxn) return bulk_fetch(bt, key, nullptr);
  NodePtr hdr = descend(bt, key, false, nullptr);
  bool found;
  search_block(*hdr, key, &found);
  return found;
}

bool addfile(BTREE bt, const RKEY& key, const std::string& file) {
  if (!bt->b_write) FATAL();
  FileHandle fd(file_layer().open(file, O_RDONLY, 0));
  if (!fd.ok()) return false;
  struct stat st;
  if (file_layer().fstat(fd.get(), &st) != 0) return false;
  std::string data(static_cast<std::size_t>(st.st_size), '\0');
  if (!data.empty() && !read_all(fd.get(), data.data(), data.size(), 0)) return false;
  return addrecord(bt, key, data);
}

bool getfile(BTREE bt, const RKEY& key, const std::string& file) {
  std::string rec = getrecord(bt, key);
  if (rec.empty()) return false;
  FileHandle fd(file_layer().open(file, O_WRONLY | O_CREAT | O_TRUNC, 0666));
  return fd.ok() && write_all(fd.get(), rec.data(), rec.size(), 0) &&
         file_layer().close(fd.release()) == 0;
}

std::string retrieve_record(std::string_view key) { return getrecord(BTR, str2rkey(key)); }
bool store_record(std::string_view key, std::string_view rec) {
  return addrecord(BTR, str2rkey(key), rec);
}
bool retrieve_file(std::string_view key, const std::string& file) {
  return getfile(BTR, str2rkey(key), file);
}
bool store_file(std::string_view key, const std::string& file) {
  return addfile(BTR, str2rkey(key), file);
}
