// Opening, creating and closing a database; the key file and its open
// status; syncing what a session wrote.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "btree/btree_impl.h"
#include "support/fatal.h"
#include "support/user_port.h"

int bterrno = 0;
BTREE BTR = nullptr;

bool sync_path(const std::string& path) {
  FileHandle fd(file_layer().open(path, O_RDONLY, 0));
  if (!fd.ok()) return false;
  if (file_layer().fsync(fd.get()) == 0) return true;
  // A file system that cannot sync (a directory, on some network and
  // shared-folder mounts) has nothing to wait for.
  return errno == EINVAL || errno == ENOTSUP;
}

bool sync_paths(const std::vector<std::string>& paths) {
  // After a bulk flush there are hundreds of files: their writes are all
  // started first, so that each fsync below mostly finds its file written.
  if (paths.size() > 1) {
    for (const std::string& p : paths) {
      FileHandle fd(file_layer().open(p, O_RDONLY, 0));
      if (fd.ok()) file_layer().start_writeback(fd.get());
    }
  }
  bool ok = true;
  for (const std::string& p : paths) ok = sync_path(p) && ok;
  return ok;
}

namespace {

bool is_dir(const std::string& path) {
  struct stat st;
  return file_layer().stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The key file locked for one read-modify-write of the open status.
class KeyLock {
 public:
  explicit KeyLock(int fd) : fd_(fd) { ok_ = file_layer().flock(fd_, LOCK_EX) == 0; }
  ~KeyLock() { if (ok_) file_layer().flock(fd_, LOCK_UN); }
  KeyLock(const KeyLock&) = delete;
  KeyLock& operator=(const KeyLock&) = delete;
  bool ok() const { return ok_; }

 private:
  int fd_;
  bool ok_;
};

// Every session holds a lock on its key file for as long as it has the
// database open: shared for a reader, exclusive for the writer (an open
// file description's lock, which the kernel gives back when the process
// ends however it ends). An open status on disk that no living session's
// lock backs was left by a session that was killed.
constexpr off_t SESSION_LOCK_START = 0;
constexpr off_t SESSION_LOCK_LEN = 1;

bool session_lock(int fd, short type) {
  return file_layer().ofd_lock(fd, type, SESSION_LOCK_START, SESSION_LOCK_LEN) == 0;
}

// True when path holds something other than what a creation cut short
// leaves of the n bytes at data (a part of them, or zeros where they were
// not yet written): a file of an earlier database, which creating one
// must not write over.
bool holds_other(const std::string& path, const void* data, std::size_t n) {
  // (A symbolic link there is something other too.)
  FileHandle fd(file_layer().open(path, O_RDONLY | O_NOFOLLOW, 0));
  if (!fd.ok()) return errno != ENOENT;
  struct stat st;
  if (file_layer().fstat(fd.get(), &st) != 0 || st.st_size > static_cast<off_t>(n)) return true;
  std::size_t size = static_cast<std::size_t>(st.st_size);
  std::string bytes(size, '\0');
  if (!read_all(fd.get(), bytes.data(), size, 0)) return true;
  const char* want = static_cast<const char*>(data);
  for (std::size_t i = 0; i < size; ++i)
    if (bytes[i] != want[i] && bytes[i] != '\0') return true;
  return false;
}

// Writes a whole new file (one that no one uses yet) in place of what
// had its name, on disk when this returns true.
bool write_new_file(const std::string& path, const void* data, std::size_t n) {
  FileHandle fd(create_file(path));
  return fd.ok() && write_all(fd.get(), data, n, 0) && file_layer().fsync(fd.get()) == 0 &&
         file_layer().close(fd.release()) == 0;
}

// Merges the log a killed writer left (with the key file locked and no one
// else in the database), syncs the result and removes the log. A torn
// last entry is ignored.
bool replay_log(BTREE bt) {
  remove_stale_temps(bt->b_basedir);
  bool writer = bt->b_write;
  bt->b_write = true;
  if (!log_load(bt)) return false;
  merge_pending(bt);
  bool ok = syncbtree(bt) && log_remove(bt);
  // Spares may hold the old bytes of blocks whose swaps are not on disk.
  if (ok) remove_stale_temps(bt->b_basedir);
  // A reader keeps no descriptor open for writing.
  forget_all_fds(bt);
  bt->b_write = writer;
  return ok;
}

}  // namespace

btree_s::btree_s() : b_logbudget(LOGBUDGET) {}
btree_s::~btree_s() { forget_all_fds(this); }

bool write_keyfile(int fd, const KEYFILE& kf) {
  unsigned char buf[KEYFILESIZE];
  encode_keyfile(kf, buf);
  return file_layer().pwrite(fd, buf, KEYFILESIZE, 0) == KEYFILESIZE;
}

bool read_keyfile(int fd, KEYFILE* kf) {
  unsigned char buf[KEYFILESIZE];
  if (!read_all(fd, buf, KEYFILESIZE, 0)) return false;
  *kf = decode_keyfile(buf);
  return true;
}

bool klmkdir(const std::string& dir) {
  if (file_layer().mkdir(dir, 0777) == 0) return true;
  return errno == EEXIST && is_dir(dir);
}

bool mkalldirs(const std::string& path) {
  for (std::size_t i = path.find('/'); i != std::string::npos; i = path.find('/', i + 1)) {
    std::string dir = path.substr(0, i);
    if (dir.empty() || path_exists(dir)) continue;
    if (!klmkdir(dir)) {
      stdout_printf("Can't create directory %s", dir.c_str());
      return false;
    }
  }
  return true;
}

// A new database: the master index "aa/aa" with the one empty block
// "ab/aa" as its child, then the key file (0, 65537, 0). The key file is
// written last, under a temporary name renamed into place, so that a
// creation cut short leaves no key file and is simply done again.
bool initbtree(const std::string& basedir) {
  std::string base = basedir + "/";
  index_s master;
  master.i_type = BTINDEXTYPE;
  master.i_fkeys[0] = 1 << 16;
  index_s block;
  block.i_self = 1 << 16;
  block.i_type = BTBLOCKTYPE;
  unsigned char buf[BTNODESIZE];

  // The files a creation cut short left are written again; those of a
  // database that lost its key file are left alone, for its records.
  if (!mkalldirs(base + "aa/aa")) { bterrno = 3; return false; }
  encode_node(master, buf);
  if (holds_other(base + "aa/aa", buf, BTNODESIZE) ||
      !write_new_file(base + "aa/aa", buf, BTNODESIZE)) { bterrno = 3; return false; }
  if (!mkalldirs(base + "ab/aa")) { bterrno = 4; return false; }
  encode_node(block, buf);
  if (holds_other(base + "ab/aa", buf, BTNODESIZE) ||
      !write_new_file(base + "ab/aa", buf, BTNODESIZE)) { bterrno = 4; return false; }

  // The index and block files and their names are on disk before the key
  // file names the database, so that a key file never comes back after a
  // power cut without the files it leads to.
  std::size_t slash = basedir.find_last_of('/');
  std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : basedir.substr(0, slash);
  if (!sync_path(base + "aa") || !sync_path(base + "ab") || !sync_path(basedir) ||
      !sync_path(parent)) {
    bterrno = 4;
    return false;
  }

  KEYFILE kf{0, (1 << 16) | 1, 0};
  unsigned char kbuf[KEYFILESIZE];
  encode_keyfile(kf, kbuf);
  if (!write_new_file(base + "key.tmp", kbuf, KEYFILESIZE) ||
      file_layer().rename(base + "key.tmp", base + "key") != 0 || !sync_path(basedir)) {
    bterrno = 2;
    return false;
  }
  return true;
}

BTREE openbtree(const std::string& dir, bool cflag, bool writ) {
  bterrno = 0;
  if (dir.size() > MAXDIRLEN) { bterrno = 5; return nullptr; }
  if (!is_dir(dir)) {
    if (!cflag || !mkalldirs(dir + "/") || !is_dir(dir)) { bterrno = 1; return nullptr; }
  }
  std::string keypath = dir + "/key";
  if (!path_exists(keypath)) {
    if (!cflag || !initbtree(dir) || !path_exists(keypath)) { bterrno = 2; return nullptr; }
  }

  auto bt = std::make_unique<btree_s>();
  bt->b_basedir = dir;
  // Not inherited by the programs Kinloom runs (the editor), which would
  // otherwise keep the session's lock after the session ended.
  bt->b_kfp = FileHandle(file_layer().open(keypath, O_RDWR | O_CLOEXEC, 0));
  if (!bt->b_kfp.ok()) { bterrno = 2; return nullptr; }
  int kfd = bt->b_kfp.get();
  KeyLock lock(kfd);
  KEYFILE kf;
  if (!lock.ok() || !read_keyfile(kfd, &kf)) { bterrno = 2; return nullptr; }
  // An open status no session can have written (below the writer's -1, or
  // a count that cannot grow) is damage that the forced reset mends.
  if (kf.k_ostat < -1 || kf.k_ostat == INT32_MAX) { bterrno = 7; return nullptr; }
  // No one else is in the database when no living session holds a lock.
  const bool alone = session_lock(kfd, F_WRLCK);
  if (alone) {
    if (kf.k_ostat != 0) {
      // The status of a session that was killed: set back as -f would.
      kf.k_ostat = 0;
      bt->b_repaired = true;
    }
  } else {
    // A living writer holds its lock exclusively; readers share theirs.
    if (!session_lock(kfd, F_RDLCK)) { bterrno = 6; return nullptr; }
    if (kf.k_ostat < 0) { bterrno = 6; return nullptr; }
  }
  if (alone) {
    // No one else has it open: finish any change a killed writer left.
    if (path_exists(bpath(bt.get(), JOURNAL)) && !replay_journal(dir, kfd, &kf)) {
      bterrno = 2;
      return nullptr;
    }
    if (writ) remove_stale_temps(dir);
  }
  if (!valid_fkey(kf.k_mkey) || !valid_fkey(kf.k_fkey)) { bterrno = 8; return nullptr; }

  // The master is read before the open status changes, so that a database
  // whose master cannot be read is left as it was.
  initcache(bt.get(), BTCACHESIZE);
  bt->b_master = readindex(bt.get(), kf.k_mkey);
  if (!bt->b_master) return nullptr;  // bterrno 3
  if (!bt->b_master->is_index()) BTDAMAGED(bt.get(), fkey2path(kf.k_mkey), "the master is not an index");
  bt->b_kfile = kf;
  if (alone && path_exists(bpath(bt.get(), LOGFILE)) && !replay_log(bt.get())) {
    bterrno = 2;
    return nullptr;
  }
  kf = bt->b_kfile;

  kf.k_ostat = (writ && alone) ? -1 : kf.k_ostat + 1;
  // A reader shares the lock it took alone.
  if (kf.k_ostat != -1 && alone && !session_lock(kfd, F_RDLCK)) { bterrno = 2; return nullptr; }
  if (!write_keyfile(kfd, kf)) { bterrno = 2; return nullptr; }
  bt->b_kfile = kf;
  bt->b_write = kf.k_ostat == -1;
  return bt.release();
}

bool sync_changed(BTREE bt) {
  // A file or directory that could not be synced stays in its set, so
  // that every later sync tries it again and fails as long as it does.
  std::vector<std::string> files;
  for (const std::string& f : bt->b_dirty_files)
    if (f != "key") files.push_back(bpath(bt, f));
  bool ok = true;
  if (bt->b_dirty_files.count("key")) {
    if (file_layer().fsync(bt->b_kfp.get()) == 0)
      bt->b_dirty_files.erase("key");
    else
      ok = false;
  }
  if (sync_paths(files)) {
    for (auto it = bt->b_dirty_files.begin(); it != bt->b_dirty_files.end();)
      it = *it == "key" ? std::next(it) : bt->b_dirty_files.erase(it);
  } else {
    ok = false;
  }
  return sync_dirs(bt) && ok;
}

bool sync_dirs(BTREE bt) {
  bool ok = true;
  for (auto it = bt->b_dirty_dirs.begin(); it != bt->b_dirty_dirs.end();) {
    if (sync_path(it->empty() ? bt->b_basedir : bpath(bt, *it))) {
      it = bt->b_dirty_dirs.erase(it);
    } else {
      ok = false;
      ++it;
    }
  }
  // The exchanges that gave the spares back are on disk: their old bytes
  // are no one's now, and may be written over.
  if (ok)
    for (auto& sp : bt->b_spares) sp.released = false;
  return ok;
}

bool syncbtree(BTREE bt) {
  if (!bt) return false;
  bool ok = log_sync(bt);
  return sync_changed(bt) && ok;
}

bool closebtree(BTREE bt) {
  if (!bt) return false;
  std::unique_ptr<btree_s> owner(bt);
  // Inside a failed store operation nothing more is merged: what the log
  // holds is merged by the next open.
  bool merged = bt->b_write && bt->b_busy == 0;
  if (merged) merge_pending(bt);
  // What could not be put on disk is kept for the next open: the log, and
  // the spares that may still hold blocks' old bytes.
  const bool synced = !bt->b_write || syncbtree(bt);
  if (merged && synced) log_remove(bt);
  int kfd = bt->b_kfp.get();
  KeyLock lock(kfd);
  // The count on disk is lowered, not the one this session read at its
  // open: other readers may have come and gone since. A status this
  // session does not hold (reset by -f and taken by someone else) is left
  // alone.
  KEYFILE kf;
  if (!read_keyfile(kfd, &kf)) kf = bt->b_kfile;
  if (bt->b_write) {
    if (kf.k_ostat == -1) kf.k_ostat = 0;
  } else if (kf.k_ostat > 0) {
    kf.k_ostat--;
  }
  if (bt->b_write && synced) remove_stale_temps(bt->b_basedir);
  bool ok = lock.ok() && write_keyfile(kfd, kf);
  if (bt->b_write && file_layer().fsync(kfd) != 0) ok = false;
  // The session's lock goes before the key file's, so that the next open
  // sees this session gone together with its status.
  session_lock(kfd, F_UNLCK);
  if (!ok) bterrno = 2;
  return ok && synced;
}

ResetResult resetbtree(const std::string& dir) {
  FileHandle fd(file_layer().open(dir + "/key", O_RDWR, 0));
  if (!fd.ok()) return ResetResult::unreadable;
  KeyLock lock(fd.get());
  KEYFILE kf;
  if (!lock.ok() || !read_keyfile(fd.get(), &kf)) return ResetResult::unreadable;
  // A status that living sessions hold is theirs: the open that follows
  // refuses or shares as it finds them.
  if (!session_lock(fd.get(), F_WRLCK)) return ResetResult::ok;
  kf.k_ostat = 0;
  if (!write_keyfile(fd.get(), kf)) return ResetResult::unwritable;
  return ResetResult::ok;
}

const std::string& bbasedir(BTREE bt) { return bt->b_basedir; }
bool bwrite(BTREE bt) { return bt->b_write; }
bool brepaired(BTREE bt) { return bt->b_repaired; }
int bostat(BTREE bt) { return bt->b_kfile.k_ostat; }
INDEX bmaster(BTREE bt) {
  merge_pending(bt);
  return bt->b_master.get();
}
