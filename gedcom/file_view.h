// The whole of an open GEDCOM file as one read-only text, for the scans
// that look at a file before its lines are read: mapped in place where the
// system allows, else read into memory.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class FileView {
 public:
  // Views fp from its start; the file's position is at its start after.
  explicit FileView(std::FILE* fp);
  ~FileView();
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  std::string_view text() const { return text_; }
  // Gives back the memory of the whole pages of text() between from and
  // to, which a scan has gone past: a mapped file's pages count in the
  // process's memory for as long as they stay in, so a scan of a large
  // file gives them back as it goes. They are read from the file again if
  // looked at again. Nothing for a file read into memory.
  void release(const char* from, const char* to) const;
  // False when the file could not be read to its end (text() then holds
  // what was read).
  bool complete() const { return complete_; }

 private:
  std::string_view text_;
  std::string copy_;  // the text, when the file could not be mapped
  void* map_ = nullptr;
  std::size_t map_len_ = 0;
  bool complete_ = true;
};
