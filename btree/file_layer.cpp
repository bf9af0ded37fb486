/*
 * Carries file operations to the system calls through one process-wide layer pointer that can be
 * swapped. The POSIX methods pass back the kernel's result and errno, with a retry or a fallback
 * where a call needs one. The whole-transfer helpers share one loop and look the layer up at each
 * step, so a replacement sees every partial transfer.
 */
#include "btree/file_layer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {
PosixFileLayer posix_layer;
FileLayer* installed = &posix_layer;

// Moves at most 65536 bytes a call and returns the count written, not read: after a short write
// transfer_all advances by that count, and the unwritten tail is read again.
ssize_t copy_by_reading(int in, off_t in_off, int out, off_t out_off, std::size_t n) {
  char buf[65536];
  std::size_t want = n < sizeof buf ? n : sizeof buf;
  ssize_t got = ::pread(in, buf, want, in_off);
  if (got <= 0) return got;
  ssize_t put = ::pwrite(out, buf, static_cast<std::size_t>(got), out_off);
  return put;
}
}  // namespace

FileLayer& file_layer() { return *installed; }
// A FileHandle looks the layer up when it closes, so a descriptor opened before a switch is closed
// by the new layer.
void set_file_layer(FileLayer* layer) { installed = layer ? layer : &posix_layer; }

int PosixFileLayer::open(const std::string& path, int flags, mode_t mode) {
  return ::open(path.c_str(), flags | O_CLOEXEC, mode);
}
int PosixFileLayer::close(int fd) { return ::close(fd); }
ssize_t PosixFileLayer::pread(int fd, void* buf, std::size_t n, off_t off) {
  return ::pread(fd, buf, n, off);
}
ssize_t PosixFileLayer::pwrite(int fd, const void* buf, std::size_t n, off_t off) {
  return ::pwrite(fd, buf, n, off);
}
ssize_t PosixFileLayer::pwritev(int fd, const struct iovec* iov, int n, off_t off) {
  return ::pwritev(fd, iov, n, off);
}
ssize_t PosixFileLayer::copy_range(int in, off_t in_off, int out, off_t out_off, std::size_t n) {
  // The system call updates the offsets through its pointers; copies keep the caller's values for
  // the fallback.
  loff_t ioff = in_off, ooff = out_off;
  ssize_t r = ::copy_file_range(in, &ioff, out, &ooff, n, 0);
  if (r < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
    return copy_by_reading(in, in_off, out, out_off, n);
  return r;
}
int PosixFileLayer::fsync(int fd) { return ::fsync(fd); }
// Offset and length 0 cover the whole file.
void PosixFileLayer::start_writeback(int fd) { ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }
int PosixFileLayer::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}
int PosixFileLayer::exchange(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}
int PosixFileLayer::unlink(const std::string& path) { return ::unlink(path.c_str()); }
int PosixFileLayer::mkdir(const std::string& path, mode_t mode) {
  return ::mkdir(path.c_str(), mode);
}
int PosixFileLayer::stat(const std::string& path, struct stat* st) {
  return ::stat(path.c_str(), st);
}
int PosixFileLayer::fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int PosixFileLayer::flock(int fd, int op) {
  int r;
  do r = ::flock(fd, op); while (r < 0 && errno == EINTR);
  return r;
}
int PosixFileLayer::ofd_lock(int fd, short type, off_t start, off_t len) {
  // The braces zero l_pid, which F_OFD_SETLK requires. A len of 0 locks to the end of the file,
  // however far it grows.
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  int r;
  do r = ::fcntl(fd, F_OFD_SETLK, &fl); while (r < 0 && errno == EINTR);
  return r;
}
bool PosixFileLayer::list(const std::string& dir, std::vector<std::string>* names) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return false;
  names->clear();
  while (dirent* e = ::readdir(d.get())) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  return true;
}

namespace {
// Repeats op(done, off) (which moves up to n - done bytes at off) until n
// bytes moved; false on an error or when nothing moves.
template <class Op>
bool transfer_all(std::size_t n, off_t off, Op op) {
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = op(done, off);
    if (r < 0 && errno == EINTR) continue;
    // Zero ends the loop too, or a read at the end of the file would repeat for ever. With n =
    // 100, a first r of 60 makes the next op ask for 40 bytes, 60 further on.
    if (r <= 0) return false;
    done += static_cast<std::size_t>(r);
    off += r;
  }
  return true;
}
}  // namespace

bool read_all(int fd, void* buf, std::size_t n, off_t off) {
  char* p = static_cast<char*>(buf);
  return transfer_all(n, off, [&](std::size_t done, off_t at) {
    return file_layer().pread(fd, p + done, n - done, at);
  });
}

bool write_all(int fd, const void* buf, std::size_t n, off_t off) {
  const char* p = static_cast<const char*>(buf);
  return transfer_all(n, off, [&](std::size_t done, off_t at) {
    return file_layer().pwrite(fd, p + done, n - done, at);
  });
}

bool copy_all(int in, off_t in_off, int out, off_t out_off, std::size_t n) {
  return transfer_all(n, out_off, [&](std::size_t done, off_t at) {
    // transfer_all advances only the output offset, so the input's is rebuilt from done: with
    // in_off 4096 and 65536 bytes done, reading goes on at 69632.
    return file_layer().copy_range(in, in_off + static_cast<off_t>(done), out, at, n - done);
  });
}

bool path_exists(const std::string& path) {
  struct stat st;
  return file_layer().stat(path, &st) == 0;
}

int create_file(const std::string& path, int access) {
  // A name that was not there is fine; any other unlink failure returns before the open, with
  // errno still telling why.
  if (file_layer().unlink(path) != 0 && errno != ENOENT) return -1;
  return file_layer().open(path, access | O_CREAT | O_EXCL, 0666);
}
