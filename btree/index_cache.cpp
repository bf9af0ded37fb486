// Reading and writing index nodes and block headers, the cache of index
// nodes and block headers, and the descriptors kept open for reading.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>

#include <algorithm>

#include "btree/btree_impl.h"
#include "support/fatal.h"
#include "support/strings.h"

void initcache(BTREE bt, int n) {
  bt->b_ncache = n < 5 ? 5 : n;
  bt->b_cache.assign(static_cast<std::size_t>(bt->b_ncache), nullptr);
}

int incache(BTREE bt, FKEY fkey) {
  for (int i = 0; i < bt->b_ncache && bt->b_cache[i]; i++)
    if (bt->b_cache[i]->i_self == fkey) return i;
  return -1;
}

void cacheindex(BTREE bt, const NodePtr& node) {
  int j = incache(bt, node->i_self);
  if (j < 0) j = bt->b_ncache - 1;  // the last node (if any) goes
  for (int i = j; i > 0; i--) bt->b_cache[i] = std::move(bt->b_cache[i - 1]);
  bt->b_cache[0] = node;
}

int node_fd(BTREE bt, FKEY fkey) {
  auto& fds = bt->b_fds;
  for (auto& [k, fd] : fds)
    if (k == fkey) return fd;
  // A writer opens for reading and writing, so that the descriptor can
  // go on to write the file's next use as a spare.
  std::string path = fkeypath(bt, fkey);
  int flags = bt->b_write ? O_RDWR : O_RDONLY;
  int fd = file_layer().open(path, flags, 0);
  if (fd < 0 && (errno == EMFILE || errno == ENFILE) && !fds.empty()) {
    // Too many files open in the process: give back the older half.
    for (std::size_t i = 0; i < (fds.size() + 1) / 2; i++) file_layer().close(fds[i].second);
    fds.erase(fds.begin(), fds.begin() + static_cast<std::ptrdiff_t>((fds.size() + 1) / 2));
    fd = file_layer().open(path, flags, 0);
  }
  if (fd >= 0) adopt_fd(bt, fkey, fd);
  return fd;
}

int open_fd_limit() {
  static const int limit = [] {
    rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return MAXOPENFDS;
    return static_cast<int>(std::clamp<rlim_t>(rl.rlim_cur / 8, 8, MAXOPENFDS));
  }();
  return limit;
}

void adopt_fd(BTREE bt, FKEY fkey, int fd) {
  forget_fd(bt, fkey);
  auto& fds = bt->b_fds;
  if (static_cast<int>(fds.size()) >= open_fd_limit()) {
    file_layer().close(fds.front().second);
    fds.erase(fds.begin());
  }
  fds.emplace_back(fkey, fd);
}

int detach_fd(BTREE bt, FKEY fkey) {
  auto& fds = bt->b_fds;
  auto it = std::find_if(fds.begin(), fds.end(), [&](auto& e) { return e.first == fkey; });
  if (it == fds.end()) return -1;
  int fd = it->second;
  fds.erase(it);
  return fd;
}

void forget_fd(BTREE bt, FKEY fkey) {
  int fd = detach_fd(bt, fkey);
  if (fd >= 0) file_layer().close(fd);
}

void forget_all_fds(BTREE bt) {
  for (auto& e : bt->b_fds) file_layer().close(e.second);
  bt->b_fds.clear();
  for (auto& sp : bt->b_spares)
    if (sp.fd >= 0) file_layer().close(sp.fd);
  bt->b_spares.clear();
}

void read_header(BTREE bt, FKEY fkey, int fd, index_s* node) {
  const std::string path = fkey2path(fkey);
  unsigned char buf[BTNODESIZE];
  struct stat st;
  if (file_layer().fstat(fd, &st) != 0) FATAL();
  if (st.st_size < BTNODESIZE || !read_all(fd, buf, BTNODESIZE, 0))
    BTDAMAGED(bt, path, "it is shorter than a header");
  std::string why;
  if (!decode_node(buf, node, &why)) BTDAMAGED(bt, path, why);
  if (node->i_self != fkey)
    BTDAMAGED(bt, path, strprintf("its header names file key %d", static_cast<int>(node->i_self)));
  // Every file is written whole under another name before it is put in
  // place: one whose size is not its header's has been damaged since.
  if (st.st_size != node->file_size())
    BTDAMAGED(bt, path, strprintf("it is %lld bytes where its header says %lld",
                                  static_cast<long long>(st.st_size),
                                  static_cast<long long>(node->file_size())));
}

NodePtr readindex(BTREE bt, FKEY fkey) {
  if (!valid_fkey(fkey)) FATAL();
  int fd = node_fd(bt, fkey);
  if (fd < 0) { bterrno = 3; return nullptr; }
  auto node = std::make_shared<index_s>();
  read_header(bt, fkey, fd, node.get());
  return node;
}

void writeindex(BTREE bt, const index_s& index) {
  Txn txn(bt);
  *txn.change(index.i_self) = index;
  txn.commit();
}

NodePtr getindex(BTREE bt, FKEY fkey) {
  if (bt->b_master && fkey == bt->b_master->i_self) return bt->b_master;
  int j = incache(bt, fkey);
  if (j >= 0) return bt->b_cache[j];
  NodePtr node = readindex(bt, fkey);
  if (node) cacheindex(bt, node);
  return node;
}

void putindex(BTREE bt, const NodePtr& index) {
  if (bt->b_master && index->i_self == bt->b_master->i_self)
    bt->b_master = index;
  else
    cacheindex(bt, index);
}

void putheader(BTREE bt, const NodePtr& block) { cacheindex(bt, block); }

std::string take_spare(BTREE bt, std::int64_t size, int* fd) {
  auto& spares = bt->b_spares;
  auto best = spares.end();
  for (auto it = spares.begin(); it != spares.end(); ++it)
    if (it->size <= size && (best == spares.end() || it->size > best->size)) best = it;
  *fd = -1;
  // A spare whose exchange may not be on disk is written over only once
  // the directories are synced (or not at all).
  if (best != spares.end() && best->released && !sync_dirs(bt)) best = spares.end();
  if (best == spares.end()) return "spare" + std::to_string(++bt->b_nspares);
  std::string name = best->name;
  *fd = best->fd;
  spares.erase(best);
  return name;
}

void keep_spare(BTREE bt, const std::string& name, std::int64_t size, int fd) {
  // The size on disk counts (a damaged block may be longer than its header).
  struct stat st;
  if (fd >= 0 && file_layer().fstat(fd, &st) == 0) size = st.st_size;
  auto& spares = bt->b_spares;
  spares.push_back({name, size, fd, true});
  if (spares.size() <= MAXSPARES) return;
  // The longest spare is the one least often short enough to reuse.
  auto longest = spares.begin();
  for (auto it = spares.begin(); it != spares.end(); ++it)
    if (it->size > longest->size) longest = it;
  if (longest->fd >= 0) file_layer().close(longest->fd);
  // Its old name may still be the block's on disk until the directories
  // are synced; if they cannot be, the file stays (a later open removes
  // it).
  if (!longest->released || sync_dirs(bt)) file_layer().unlink(bpath(bt, longest->name));
  spares.erase(longest);
}
