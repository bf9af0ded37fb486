// A file layer for tests that changes nothing itself but counts the calls
// that change the disk, and on the N-th one either stops the process (as a
// kill would) or fails the call with EIO.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "btree/file_layer.h"

class StopLayer : public PosixFileLayer {
 public:
  enum class Mode { stop, fail };
  static constexpr int kStopped = 77;  // exit status of a stopped process

  StopLayer(long at, Mode mode = Mode::stop) : at_(at), mode_(mode) {}
  long changes() const { return count_; }

  int open(const std::string& path, int flags, mode_t mode) override {
    if ((flags & (O_CREAT | O_TRUNC)) && hit()) return -1;
    return PosixFileLayer::open(path, flags, mode);
  }
  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t off) override {
    return hit() ? -1 : PosixFileLayer::pwrite(fd, buf, n, off);
  }
  ssize_t pwritev(int fd, const struct iovec* iov, int n, off_t off) override {
    return hit() ? -1 : PosixFileLayer::pwritev(fd, iov, n, off);
  }
  ssize_t copy_range(int in, off_t in_off, int out, off_t out_off, std::size_t n) override {
    return hit() ? -1 : PosixFileLayer::copy_range(in, in_off, out, out_off, n);
  }
  int rename(const std::string& from, const std::string& to) override {
    return hit() ? -1 : PosixFileLayer::rename(from, to);
  }
  int exchange(const std::string& a, const std::string& b) override {
    return hit() ? -1 : PosixFileLayer::exchange(a, b);
  }
  int unlink(const std::string& path) override {
    return hit() ? -1 : PosixFileLayer::unlink(path);
  }
  int mkdir(const std::string& path, mode_t mode) override {
    return hit() ? -1 : PosixFileLayer::mkdir(path, mode);
  }
  // A killed process loses nothing that a sync would have kept: the
  // system still writes out what it was given. Syncs are left out, which
  // makes the thousands of runs of a kill test fast.
  int fsync(int) override { return 0; }
  void start_writeback(int) override {}

 private:
  bool hit() {
    if (++count_ != at_) return false;
    if (mode_ == Mode::stop) _exit(kStopped);
    errno = EIO;
    return true;
  }
  long at_;
  Mode mode_;
  long count_ = 0;
};
