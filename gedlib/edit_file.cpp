#include "gedlib/edit_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "support/session.h"

namespace {

// The edit file open for writing, emptied (trunc) or as it is; -1 when it
// cannot be.
int open_edit(int trunc) {
  if (editfile.empty()) return -1;
  int fd = ::open(editfile.c_str(), O_WRONLY | trunc | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT)
    fd = ::open(editfile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  return fd;
}

}  // namespace

bool empty_edit_file() {
  int fd = open_edit(O_TRUNC);
  return fd >= 0 && ::close(fd) == 0;
}

FilePtr open_edit_file() {
  // Written over from its start and cut to its new length when closed
  // (close_edit_file): a file emptied and written again is flushed to the
  // disk at its close by some file systems, which costs more than the edit.
  int fd = open_edit(0);
  if (fd < 0) return nullptr;
  FilePtr fp(::fdopen(fd, "w"));
  if (!fp) ::close(fd);
  return fp;
}

bool close_edit_file(FilePtr fp) {
  if (!fp || std::fflush(fp.get()) != 0 || std::ferror(fp.get())) return false;
  const off_t length = ::ftello(fp.get());
  if (length < 0 || ::ftruncate(::fileno(fp.get()), length) != 0) return false;
  return std::fclose(fp.release()) == 0;
}
