// Writing a new block file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>

#include <climits>

#include "btree/btree_impl.h"
#include "support/fatal.h"

namespace {
constexpr std::size_t MAXPIECES = 512;
}

BlockWriter::BlockWriter(BTREE bt, const std::string& temp, std::int64_t size,
                         const index_s& header, int fd)
    : fd_(fd) {
  encode_node(header, header_);
  append(std::string_view(reinterpret_cast<const char*>(header_), BTNODESIZE));
  if (fd_.ok()) return;
  // A temporary file left by an earlier change is reused when it is not
  // longer than the new file: writing over its pages is cheap, while
  // shrinking or removing a file makes some file systems write or discard
  // its blocks at once.
  // (A symbolic link under the name is never written through: it is
  // replaced by a new file.)
  std::string path = bpath(bt, temp);
  fd_ = FileHandle(file_layer().open(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0666));
  struct stat st;
  if (!fd_.ok() || (file_layer().fstat(fd_.get(), &st) == 0 && st.st_size > size)) {
    fd_.reset();
    fd_ = FileHandle(create_file(path, O_RDWR));
  }
  if (!fd_.ok()) FATAL();
}

void BlockWriter::flush() {
  std::size_t i = 0;
  while (i < pieces_.size()) {
    iovec iov[MAXPIECES];
    int n = 0;
    std::size_t bytes = 0;
    for (; i < pieces_.size() && n < static_cast<int>(MAXPIECES); i++, n++) {
      iov[n].iov_base = const_cast<char*>(pieces_[i].first);
      iov[n].iov_len = pieces_[i].second;
      bytes += pieces_[i].second;
    }
    ssize_t r = file_layer().pwritev(fd_.get(), iov, n, pos_);
    if (r < 0 || static_cast<std::size_t>(r) != bytes) FATAL();
    pos_ += static_cast<std::int64_t>(bytes);
  }
  pieces_.clear();
  pending_ = 0;
}

void BlockWriter::append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!pieces_.empty() && pieces_.back().first + pieces_.back().second == bytes.data()) {
    pieces_.back().second += bytes.size();  // next to the last piece in memory
  } else {
    if (pieces_.size() == MAXPIECES) flush();
    pieces_.emplace_back(bytes.data(), bytes.size());
  }
  pending_ += bytes.size();
  if (pending_ > (std::size_t{1} << 30)) flush();
}

void BlockWriter::copy(int fd, std::int64_t off, std::int64_t len) {
  if (len <= 0) return;
  flush();
  if (!copy_all(fd, off, fd_.get(), pos_, static_cast<std::size_t>(len))) FATAL();
  pos_ += len;
}

void BlockWriter::finish() { flush(); }

NodePtr write_block(BTREE bt, const std::string& temp, FKEY self, FKEY parent,
                    const std::vector<BlockEntry>& entries, std::size_t first, std::size_t last,
                    int oldfd, int* keepfd, int tempfd) {
  auto hdr = std::make_shared<index_s>();
  hdr->i_self = self;
  hdr->i_type = BTBLOCKTYPE;
  hdr->i_parent = parent;
  hdr->i_nkeys = static_cast<std::int16_t>(last - first);
  std::int64_t off = 0;
  for (std::size_t i = first; i < last; i++) {
    std::size_t j = i - first;
    hdr->i_rkeys[j] = entries[i].key;
    if (off > INT32_MAX) FATAL();
    hdr->i_offs[j] = static_cast<std::int32_t>(off);
    hdr->i_lens[j] = entries[i].len;
    off += entries[i].len;
  }
  if (off > INT32_MAX) FATAL();

  BlockWriter out(bt, temp, BTNODESIZE + off, *hdr, tempfd);
  // Old records that lie back to back are copied in one piece.
  std::int64_t run_start = -1, run_len = 0;
  for (std::size_t i = first; i < last; i++) {
    const BlockEntry& e = entries[i];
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
  out.finish();
  if (keepfd) *keepfd = out.release();
  return hdr;
}
