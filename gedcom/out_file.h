// An output file that replaces an existing file only when it is complete:
// the text is written to a new file beside it and renamed over the old one,
// so that a failed or interrupted write leaves the old file as it was. A
// name that is not a plain file (a device such as /dev/stdout, a pipe) is
// written directly. A symbolic link is followed, so the file it names is
// replaced and the link stays, unless the file is opened without
// following links: a link is then replaced by the new file.
//
// The new file is named after the target, the process and the host
// ("out.ged.kltmp.PID.HOST.XXXXXX"), so that a later output to the same
// target removes what a process that died (killed before it could clean
// up) left there, and nothing of a live one's.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();  // abandons an uncommitted file
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Opens the output for path; false (errno set) when it cannot be made.
  bool open(const std::string& path, bool follow_links = true);
  std::FILE* fp() const { return fp_; }
  // Finishes: flushes and renames into place. False (errno set to the
  // first failure's) when any write failed or the file could not be put
  // in place (the old file is kept).
  bool commit();
  // Removes the new file; the old one stays.
  void abandon();

 private:
  void buffer();

  std::FILE* fp_ = nullptr;
  std::vector<char> buf_;
  std::string target_;
  std::string temp_;  // "" when writing directly
};

// The new files that processes of this host which are no longer running
// left beside target; they are removed by remove_dead_temps.
std::vector<std::string> dead_temps(const std::string& target);
void remove_dead_temps(const std::string& target);
