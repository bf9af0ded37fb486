/*
 * Picks the editor, quotes text for the shell and creates the edit file, whose path comes back
 * empty when neither directory accepts it.
 */
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/session.h"
#include "support/session.h"

std::string choose_editor() {
  for (const char* name : {"KLEDITOR", "ED", "EDITOR"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return "vi";
}

std::string shell_quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // A quote closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  out += "'";
  return out;
}

std::string make_edit_file() {
  std::string dirs[2] = {env_or("TMPDIR", "/tmp"), "/tmp"};
  for (const std::string& dir : dirs) {
    std::string tmpl = dir + (dir.ends_with('/') ? "" : "/") + "kinloom-edit.XXXXXX";
    // mkstemp creates the file exclusively with mode 0600.
    int fd = ::mkstemp(tmpl.data());
    if (fd >= 0) {
      ::close(fd);
      return tmpl;
    }
  }
  return std::string();
}
