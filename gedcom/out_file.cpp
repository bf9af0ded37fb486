#include "gedcom/out_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <charconv>
#include <memory>
#include <string_view>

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

namespace {

constexpr const char* TEMPMARK = ".kltmp.";

std::string host_name() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return "localhost";
  // A name that could not be read back out of a file name is not used.
  std::string h = std::string(host).substr(0, 64);
  for (char& c : h)
    if (c == '/' || c == '\0') c = '_';
  return h.empty() ? "localhost" : h;
}

std::string dir_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens path for writing in place (when no new file can be made beside it).
std::FILE* open_in_place(const std::string& path, bool follow_links) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW),
                  0666);
  if (fd < 0) return nullptr;
  std::FILE* fp = ::fdopen(fd, "w");
  if (!fp) ::close(fd);
  return fp;
}

}  // namespace

std::vector<std::string> dead_temps(const std::string& target) {
  std::vector<std::string> dead;
  const std::string dir = dir_of(target), prefix = base_of(target) + TEMPMARK;
  const std::string host = host_name();
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return dead;
  while (dirent* e = ::readdir(d.get())) {
    std::string_view name = e->d_name;
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    // PID.HOST.XXXXXX
    std::string_view rest = name.substr(prefix.size());
    std::size_t dot = rest.find('.'), last = rest.rfind('.');
    if (dot == std::string_view::npos || last <= dot || rest.size() - last != 7) continue;
    long pid = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + dot, pid);
    if (ec != std::errc() || end != rest.data() + dot || pid <= 0) continue;
    if (rest.substr(dot + 1, last - dot - 1) != host) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    dead.push_back(dir + "/" + std::string(name));
  }
  return dead;
}

void remove_dead_temps(const std::string& target) {
  for (const std::string& t : dead_temps(target)) ::unlink(t.c_str());
}

ReplacingFile::~ReplacingFile() { abandon(); }

bool ReplacingFile::open(const std::string& path, bool follow_links) {
  abandon();
  target_ = path;
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t mode = 0666 & ~mask;
  struct stat st;
  int found = follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (found == 0 && !S_ISLNK(st.st_mode)) {
    if (!S_ISREG(st.st_mode)) {
      fp_ = open_in_place(path, follow_links);
      if (fp_) buffer();
      return fp_ != nullptr;
    }
    // A file the user may not write is not replaced either.
    if (::access(path.c_str(), W_OK) != 0) return false;
    mode = st.st_mode & 07777;
    if (follow_links)
      if (char* real = ::realpath(path.c_str(), nullptr)) {
        target_ = real;
        std::free(real);
      }
  }
  // The new file is made beside the old one, so the rename stays within
  // one file system; its mode is the old file's, or the usual one for a
  // new file.
  remove_dead_temps(target_);
  std::string temp = target_ + TEMPMARK + std::to_string(::getpid()) + "." + host_name() + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    // A directory where no new file can be made: the file is written in
    // place, as it would be without the replacement.
    fp_ = open_in_place(path, follow_links);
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
