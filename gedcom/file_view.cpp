/*
 * Maps a non-empty regular file read-only, or else reads the stream into memory, and shows either
 * as one string_view valid while the object lives. Only a mapping sets map_, which release and the
 * destructor test.
 */
#include "gedcom/file_view.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

FileView::FileView(std::FILE* fp) {
  struct stat st;
  // mmap refuses a length of zero, so an empty file is read instead.
  if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    std::size_t len = static_cast<std::size_t>(st.st_size);
    void* map = mmap(nullptr, len, PROT_READ, MAP_PRIVATE, fileno(fp), 0);
    if (map != MAP_FAILED) {
      map_ = map;
      map_len_ = len;
      text_ = std::string_view(static_cast<const char*>(map), len);
      return;
    }
  }
  if (std::fseek(fp, 0, SEEK_SET) != 0) {
    complete_ = false;
    return;
  }
  std::vector<char> buf(1 << 20);
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), fp)) > 0;) copy_.append(buf.data(), n);
  // Must come before clearerr, which wipes the error flag.
  complete_ = !std::ferror(fp);
  std::clearerr(fp);
  std::fseek(fp, 0, SEEK_SET);
  // Set after the last append, since growing may move the buffer.
  text_ = copy_;
}

FileView::~FileView() {
  if (map_) munmap(map_, map_len_);
}

void FileView::release(const char* from, const char* to) const {
  if (!map_) return;
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto base = reinterpret_cast<std::uintptr_t>(map_);
  std::uintptr_t lo = std::max(reinterpret_cast<std::uintptr_t>(from), base);
  std::uintptr_t hi = std::min(reinterpret_cast<std::uintptr_t>(to), base + map_len_);
  // The mapping starts on a page; its last page may be part full.
  lo = (lo + page - 1) / page * page;
  // With 4096-byte pages, offsets 100 to 9000 shrink to 4096 to 8192, sparing pages only partly
  // passed. The mapping's own end stays unrounded, so its last page can go too.
  hi = hi == base + map_len_ ? hi : hi / page * page;
  // The pages are only read: giving them back loses nothing.
  if (lo < hi) madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_DONTNEED);
}
