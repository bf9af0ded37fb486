#include "gedlib/textfile.h"

#include <sys/stat.h>

#include <cstdio>

#include "support/fatal.h"
#include "support/strings.h"

bool read_text_file(const std::string& name, std::string* text) {
  text->clear();
  FilePtr fp(std::fopen(name.c_str(), "r"));
  if (!fp) return false;
  struct stat st;
  if (::fstat(::fileno(fp.get()), &st) != 0) FATAL();
  if (st.st_size > 0) text->reserve(static_cast<std::size_t>(st.st_size));
  // Read to the end rather than to the size seen, so that a file that
  // grows or shrinks meanwhile is still read consistently.
  char chunk[8192];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, fp.get())) > 0) text->append(chunk, n);
  if (std::ferror(fp.get())) FATAL();
  return true;
}
