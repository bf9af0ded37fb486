#include "app/report_library.h"

#include <filesystem>
#include <system_error>

#ifndef KL_LIBRARY_DIR
#define KL_LIBRARY_DIR "/usr/local/share/kinloom/reports"
#endif
#ifndef KL_LIBRARY_FROM_BINDIR
#define KL_LIBRARY_FROM_BINDIR "../share/kinloom/reports"
#endif

std::string default_programs_path() {
  namespace fs = std::filesystem;
  std::string path = ".";
  auto add = [&path](const std::string& dir) {
    // A directory whose name holds the separator cannot be part of a
    // search path; it is left out rather than split in two.
    if (dir.empty() || dir.find(':') != std::string::npos) return;
    std::string listed = ":" + dir;
    if ((path + ":").find(listed + ":") == std::string::npos) path += listed;
  };
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && program.is_absolute())
    add((program.parent_path() / KL_LIBRARY_FROM_BINDIR).lexically_normal().string());
  add(KL_LIBRARY_DIR);
  return path;
}
