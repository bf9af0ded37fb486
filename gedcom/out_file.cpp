#include "gedcom/out_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "support/fatal.h"

namespace {

// The new file being written, removed by a fatal stop or a caught signal
// before the session's own clean-up runs, so that no half-written copy is
// left beside the old file.
char pending_temp[PATH_MAX + 8];
CleanupFn outer_cleanup = nullptr;
bool watching = false;

void remove_pending_temp() {
  if (pending_temp[0]) ::unlink(pending_temp);
  pending_temp[0] = '\0';
  if (outer_cleanup) outer_cleanup();
}

void watch_temp(const std::string& temp) {
  if (watching || temp.size() >= sizeof pending_temp) return;
  temp.copy(pending_temp, temp.size());
  pending_temp[temp.size()] = '\0';
  outer_cleanup = set_final_cleanup(remove_pending_temp);
  watching = true;
}

void unwatch_temp() {
  if (!watching) return;
  pending_temp[0] = '\0';
  set_final_cleanup(outer_cleanup);
  outer_cleanup = nullptr;
  watching = false;
}

}  // namespace

ReplacingFile::~ReplacingFile() { abandon(); }

bool ReplacingFile::open(const std::string& path) {
  abandon();
  target_ = path;
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t mode = 0666 & ~mask;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      fp_ = std::fopen(path.c_str(), "w");
      if (fp_) buffer();
      return fp_ != nullptr;
    }
    // A file the user may not write is not replaced either.
    if (::access(path.c_str(), W_OK) != 0) return false;
    mode = st.st_mode & 07777;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  // The new file is made beside the old one, so the rename stays within
  // one file system; its mode is the old file's, or the usual one for a
  // new file.
  std::string temp = target_ + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    // A directory where no new file can be made: the file is written in
    // place, as it would be without the replacement.
    fp_ = std::fopen(path.c_str(), "w");
    if (fp_) buffer();
    return fp_ != nullptr;
  }
  if (::fchmod(fd, mode) != 0 || !(fp_ = ::fdopen(fd, "w"))) {
    int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    errno = err;
    return false;
  }
  temp_ = temp;
  watch_temp(temp_);
  buffer();
  return true;
}

// A large buffer: an export writes hundreds of megabytes in small pieces.
void ReplacingFile::buffer() {
  buf_.resize(1 << 20);
  std::setvbuf(fp_, buf_.data(), _IOFBF, buf_.size());
}

bool ReplacingFile::commit() {
  if (!fp_) return false;
  // Not synced to disk: a file replaced by a rename keeps the old content
  // or has the new, and an export is a copy that can be made again.
  // errno is left at the first failure's, for the message.
  int err = 0;
  bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
  if (!ok) err = errno ? errno : EIO;
  if (std::fclose(fp_) != 0 && ok) {
    ok = false;
    err = errno;
  }
  fp_ = nullptr;
  if (!temp_.empty()) {
    if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
      ok = false;
      err = errno;
    }
    if (!ok) ::unlink(temp_.c_str());
    unwatch_temp();
    temp_.clear();
  }
  if (!ok) errno = err;
  return ok;
}

void ReplacingFile::abandon() {
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    unwatch_temp();
  }
  temp_.clear();
}
