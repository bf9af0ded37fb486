// A file layer for tests that does what the POSIX layer does and checks
// the order of writes, syncs and renames that a power cut needs: after a
// cut, the file system keeps what was fsynced and may have lost anything
// else, names included. Files are told apart by inode, so a file keeps its
// history across renames and exchanges. What it checks:
//
// - a file is renamed or exchanged into place only when its last write is
//   on disk (else a name could lead to pages that were never written);
// - a file an exchange gave back (the block's old bytes, now a spare) is
//   not written again or removed until the directories of that exchange
//   are synced (else a cut could bring back the old name on half-new
//   bytes, or on no file);
// - the journal is put in place only when the key file (with the file
//   keys its files use) is on disk, and removed only when the directories
//   its renames changed and the key file it wrote are on disk;
// - the key file of a new database is renamed into place only when every
//   file and directory written before it is on disk.
//
// Each breach is kept in faults, with the path it concerns.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "btree/file_layer.h"

class OrderLayer : public PosixFileLayer {
 public:
  std::vector<std::string> faults;

  int open(const std::string& path, int flags, mode_t mode) override {
    if (flags & O_TRUNC) {
      ino_t ino = inode_of(path);
      if (ino) written(ino, path);
    }
    int fd = PosixFileLayer::open(path, flags, mode);
    if (fd >= 0 && (flags & (O_CREAT | O_TRUNC))) {
      ino_t ino = inode_of_fd(fd);
      written(ino, path);
      dirty_dirs_.insert(inode_of(parent(path)));
    }
    return fd;
  }
  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t off) override {
    written(inode_of_fd(fd), "a file written with pwrite");
    return PosixFileLayer::pwrite(fd, buf, n, off);
  }
  ssize_t pwritev(int fd, const struct iovec* iov, int n, off_t off) override {
    written(inode_of_fd(fd), "a file written with pwritev");
    return PosixFileLayer::pwritev(fd, iov, n, off);
  }
  ssize_t copy_range(int in, off_t in_off, int out, off_t out_off, std::size_t n) override {
    written(inode_of_fd(out), "a file written with copy_range");
    return PosixFileLayer::copy_range(in, in_off, out, out_off, n);
  }
  int fsync(int fd) override {
    int r = PosixFileLayer::fsync(fd);
    if (r != 0) return r;
    struct stat st;
    if (PosixFileLayer::fstat(fd, &st) != 0) return r;
    if (S_ISDIR(st.st_mode)) {
      dirty_dirs_.erase(st.st_ino);
      for (auto it = released_.begin(); it != released_.end();) {
        it->second.erase(st.st_ino);
        it = it->second.empty() ? released_.erase(it) : std::next(it);
      }
    } else {
      dirty_.erase(st.st_ino);
    }
    return r;
  }
  int rename(const std::string& from, const std::string& to) override {
    placed(from);
    if (base(from) == "key.tmp") {
      // Only the key file's own name may be still to sync.
      std::set<ino_t> dirs = dirty_dirs_;
      dirs.erase(inode_of(parent(from)));
      if (!dirty_.empty() || !dirs.empty())
        faults.push_back("the key file named the database before its files were on disk: " + to);
    }
    ino_t replaced = inode_of(to);
    if (released_.count(replaced))
      faults.push_back("a file given back by an exchange not yet on disk was renamed over: " + to);
    if (base(to) == "journal" && key_ && dirty_.count(key_))
      faults.push_back("the journal was put in place before the key file it relies on");
    int r = PosixFileLayer::rename(from, to);
    if (r == 0) {
      forget(replaced);
      dirty_dirs_.insert(inode_of(parent(from)));
      dirty_dirs_.insert(inode_of(parent(to)));
      if (base(to) == "journal") {
        in_journal_ = true;
        journal_dirs_.clear();
        key_written_ = false;
      } else if (in_journal_) {
        journal_dirs_.insert(inode_of(parent(to)));
        journal_dirs_.insert(inode_of(parent(from)));
      }
    }
    return r;
  }
  int exchange(const std::string& a, const std::string& b) override {
    placed(a);
    ino_t old = inode_of(b);
    int r = PosixFileLayer::exchange(a, b);
    if (r == 0) {
      ino_t da = inode_of(parent(a)), db = inode_of(parent(b));
      dirty_dirs_.insert(da);
      dirty_dirs_.insert(db);
      released_[old] = {da, db};
    }
    return r;
  }
  int mkdir(const std::string& path, mode_t mode) override {
    int r = PosixFileLayer::mkdir(path, mode);
    if (r == 0) dirty_dirs_.insert(inode_of(parent(path)));
    return r;
  }
  int unlink(const std::string& path) override {
    if (released_.count(inode_of(path)))
      faults.push_back("a file given back by an exchange not yet on disk was removed: " + path);
    if (base(path) == "journal") {
      for (ino_t d : journal_dirs_)
        if (dirty_dirs_.count(d)) faults.push_back("the journal went before its renames: " + path);
      if (key_written_ && dirty_.count(key_)) faults.push_back("the journal went before the key file");
      in_journal_ = false;
    }
    ino_t gone = inode_of(path);
    int r = PosixFileLayer::unlink(path);
    // Its number may be given to a new file.
    if (r == 0) forget(gone);
    return r;
  }
  // The key file, whose writes before a journal's rename, and between the
  // rename and the journal's removal, must be on disk first.
  // (What was written to it before, at the open, is not the journal's.)
  void watch_key(const std::string& path) {
    key_ = inode_of(path);
    dirty_.erase(key_);
  }

 private:
  static std::string parent(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
  }
  static std::string base(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }
  ino_t inode_of(const std::string& path) {
    struct stat st;
    return PosixFileLayer::stat(path, &st) == 0 ? st.st_ino : 0;
  }
  ino_t inode_of_fd(int fd) {
    struct stat st;
    return PosixFileLayer::fstat(fd, &st) == 0 ? st.st_ino : 0;
  }
  void written(ino_t ino, const std::string& what) {
    if (!ino) return;
    if (released_.count(ino))
      faults.push_back("a file given back by an exchange not yet on disk was written: " + what);
    dirty_.insert(ino);
    if (in_journal_ && ino == key_) key_written_ = true;
  }
  void forget(ino_t ino) {
    if (!ino) return;
    dirty_.erase(ino);
    released_.erase(ino);
  }
  void placed(const std::string& from) {
    if (dirty_.count(inode_of(from)))
      faults.push_back("put in place before its bytes were on disk: " + from);
  }

  std::set<ino_t> dirty_;       // files written since their last fsync
  std::set<ino_t> dirty_dirs_;  // directories changed since their last fsync
  // Files given back by exchanges, with the directories still to sync.
  std::map<ino_t, std::set<ino_t>> released_;
  bool in_journal_ = false;
  std::set<ino_t> journal_dirs_;
  ino_t key_ = 0;
  bool key_written_ = false;
};
