// Reading and writing index nodes and block headers, the cache of index
// nodes and block headers, and the descriptors kept open for reading.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "btree/btree_impl.h"
#include "support/fatal.h"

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
  int fd = file_layer().open(fkeypath(bt, fkey), O_RDONLY, 0);
  if (fd < 0) return -1;
  if (static_cast<int>(fds.size()) >= MAXOPENFDS) {
    file_layer().close(fds.front().second);
    fds.erase(fds.begin());
  }
  fds.emplace_back(fkey, fd);
  return fd;
}

void forget_fd(BTREE bt, FKEY fkey) {
  auto& fds = bt->b_fds;
  auto it = std::find_if(fds.begin(), fds.end(), [&](auto& e) { return e.first == fkey; });
  if (it == fds.end()) return;
  file_layer().close(it->second);
  fds.erase(it);
}

void forget_all_fds(BTREE bt) {
  for (auto& e : bt->b_fds) file_layer().close(e.second);
  bt->b_fds.clear();
}

NodePtr readindex(BTREE bt, FKEY fkey) {
  if (!valid_fkey(fkey)) FATAL();
  int fd = node_fd(bt, fkey);
  if (fd < 0) { bterrno = 3; return nullptr; }
  unsigned char buf[BTNODESIZE];
  if (!read_all(fd, buf, BTNODESIZE, 0)) FATAL();
  auto node = std::make_shared<index_s>();
  std::string why;
  if (!decode_node(buf, node.get(), &why) || node->i_self != fkey) FATAL();
  if (node->is_block()) {
    struct stat st;
    if (file_layer().fstat(fd, &st) != 0 || st.st_size < BTNODESIZE + node->data_size()) FATAL();
  }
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

BlockWriter::BlockWriter(BTREE bt, const std::string& temp)
    : fd_(file_layer().open(bpath(bt, temp), O_WRONLY | O_CREAT | O_TRUNC, 0666)) {
  if (!fd_.ok()) FATAL();
}

void BlockWriter::flush() {
  if (buf_.empty()) return;
  if (!write_all(fd_.get(), buf_.data(), buf_.size(), pos_)) FATAL();
  pos_ += static_cast<std::int64_t>(buf_.size());
  buf_.clear();
}

void BlockWriter::append(std::string_view bytes) {
  if (buf_.size() + bytes.size() > (std::size_t{1} << 20)) flush();
  if (bytes.size() >= (std::size_t{1} << 20)) {
    if (!write_all(fd_.get(), bytes.data(), bytes.size(), pos_)) FATAL();
    pos_ += static_cast<std::int64_t>(bytes.size());
    return;
  }
  buf_.append(bytes);
}

void BlockWriter::copy(int fd, std::int64_t off, std::int64_t len) {
  if (len <= 0) return;
  flush();
  if (!copy_all(fd, off, fd_.get(), pos_, static_cast<std::size_t>(len))) FATAL();
  pos_ += len;
}

void BlockWriter::finish(const index_s& header) {
  flush();
  unsigned char buf[BTNODESIZE];
  encode_node(header, buf);
  if (!write_all(fd_.get(), buf, BTNODESIZE, 0)) FATAL();
  if (file_layer().close(fd_.release()) != 0) FATAL();
}

NodePtr write_block(BTREE bt, const std::string& temp, FKEY self, FKEY parent,
                    const std::vector<BlockEntry>& entries, std::size_t first, std::size_t last,
                    int oldfd) {
  auto hdr = std::make_shared<index_s>();
  hdr->i_self = self;
  hdr->i_type = BTBLOCKTYPE;
  hdr->i_parent = parent;
  hdr->i_nkeys = static_cast<std::int16_t>(last - first);
  BlockWriter out(bt, temp);
  std::int64_t off = 0;
  // Old records that lie back to back are copied in one piece.
  std::int64_t run_start = -1, run_len = 0;
  for (std::size_t i = first; i < last; i++) {
    const BlockEntry& e = entries[i];
    std::size_t j = i - first;
    hdr->i_rkeys[j] = e.key;
    if (off > INT32_MAX) FATAL();
    hdr->i_offs[j] = static_cast<std::int32_t>(off);
    hdr->i_lens[j] = e.len;
    off += e.len;
    if (!e.mem && run_start >= 0 && run_start + run_len == e.oldoff) {
      run_len += e.len;
      continue;
    }
    out.copy(oldfd, BTNODESIZE + run_start, run_len);
    run_start = -1;
    run_len = 0;
    if (e.mem)
      out.append(std::string_view(e.mem, static_cast<std::size_t>(e.len)));
    else
      run_start = e.oldoff, run_len = e.len;
  }
  out.copy(oldfd, BTNODESIZE + run_start, run_len);
  if (off > INT32_MAX) FATAL();
  out.finish(*hdr);
  return hdr;
}
