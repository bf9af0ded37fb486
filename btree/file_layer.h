// The record store's only way to the file system. Every open, read, write,
// rename, sync, stat, mkdir and lock of the store goes through the
// installed FileLayer, so that tests can put in its place a layer that
// fails, or stops the process, on the N-th change to the disk.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <string>
#include <vector>

class FileLayer {
 public:
  virtual ~FileLayer() = default;
  // Each call behaves as the system call of the same name: -1 (with errno)
  // on failure.
  virtual int open(const std::string& path, int flags, mode_t mode) = 0;
  virtual int close(int fd) = 0;
  virtual ssize_t pread(int fd, void* buf, std::size_t n, off_t off) = 0;
  virtual ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t off) = 0;
  virtual ssize_t pwritev(int fd, const struct iovec* iov, int n, off_t off) = 0;
  // Copies n bytes from in at in_off to out at out_off inside the kernel
  // where it can; the number of bytes copied, or -1.
  virtual ssize_t copy_range(int in, off_t in_off, int out, off_t out_off, std::size_t n) = 0;
  virtual int fsync(int fd) = 0;
  // Starts writing fd's changed pages to disk without waiting for them,
  // so that a later fsync of many files finds their writes under way. A
  // hint only: it changes nothing, and a layer may do nothing.
  virtual void start_writeback(int) {}
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Swaps two existing names atomically; -1 with EINVAL or ENOSYS where
  // the file system cannot.
  virtual int exchange(const std::string& a, const std::string& b) = 0;
  virtual int unlink(const std::string& path) = 0;
  virtual int mkdir(const std::string& path, mode_t mode) = 0;
  virtual int stat(const std::string& path, struct stat* st) = 0;
  virtual int fstat(int fd, struct stat* st) = 0;
  virtual int flock(int fd, int op) = 0;
  // A lock of the open file description fd (fcntl's F_OFD_SETLK, never
  // waiting) on len bytes from start: type F_RDLCK, F_WRLCK or F_UNLCK.
  // These locks and those of flock do not meet.
  virtual int ofd_lock(int fd, short type, off_t start, off_t len) = 0;
  // The names in a directory, without "." and ".."; false when it cannot
  // be read.
  virtual bool list(const std::string& dir, std::vector<std::string>* names) = 0;
};

// The layer on the real system calls.
class PosixFileLayer : public FileLayer {
 public:
  int open(const std::string& path, int flags, mode_t mode) override;
  int close(int fd) override;
  ssize_t pread(int fd, void* buf, std::size_t n, off_t off) override;
  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t off) override;
  ssize_t pwritev(int fd, const struct iovec* iov, int n, off_t off) override;
  ssize_t copy_range(int in, off_t in_off, int out, off_t out_off, std::size_t n) override;
  int fsync(int fd) override;
  void start_writeback(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int exchange(const std::string& a, const std::string& b) override;
  int unlink(const std::string& path) override;
  int mkdir(const std::string& path, mode_t mode) override;
  int stat(const std::string& path, struct stat* st) override;
  int fstat(int fd, struct stat* st) override;
  int flock(int fd, int op) override;
  int ofd_lock(int fd, short type, off_t start, off_t len) override;
  bool list(const std::string& dir, std::vector<std::string>* names) override;
};

// The installed layer (the POSIX one until another is installed).
FileLayer& file_layer();
// Installs layer (not owned); null restores the POSIX layer.
void set_file_layer(FileLayer* layer);

// A file descriptor of the installed layer, closed when it goes.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() { reset(); }
  FileHandle(FileHandle&& o) noexcept : fd_(o.release()) {}
  FileHandle& operator=(FileHandle&& o) noexcept {
    if (this != &o) { reset(); fd_ = o.release(); }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int release() { int fd = fd_; fd_ = -1; return fd; }
  void reset() { if (fd_ >= 0) file_layer().close(fd_); fd_ = -1; }

 private:
  int fd_ = -1;
};

// Whole transfers through the installed layer, retrying short transfers;
// false unless all n bytes moved.
bool read_all(int fd, void* buf, std::size_t n, off_t off);
bool write_all(int fd, const void* buf, std::size_t n, off_t off);
bool copy_all(int in, off_t in_off, int out, off_t out_off, std::size_t n);
// True when path exists (as anything).
bool path_exists(const std::string& path);
// A new file at path, open for writing (access: O_WRONLY or O_RDWR):
// whatever had the name before (a stale temporary file, or a symbolic link
// planted there) is removed first and the file is created exclusively, so
// that nothing is ever written where a link points. -1 on failure.
int create_file(const std::string& path, int access = O_WRONLY);
