#include "gedlib/edit_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "support/session.h"

namespace {

// The edit file emptied and open for writing; -1 when it cannot be.
int open_emptied() {
  if (editfile.empty()) return -1;
  int fd = ::open(editfile.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT)
    fd = ::open(editfile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  return fd;
}

}  // namespace

bool empty_edit_file() {
  int fd = open_emptied();
  return fd >= 0 && ::close(fd) == 0;
}

FilePtr open_edit_file() {
  int fd = open_emptied();
  if (fd < 0) return nullptr;
  FilePtr fp(::fdopen(fd, "w"));
  if (!fp) ::close(fd);
  return fp;
}
