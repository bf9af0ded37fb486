#include "interp/output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "btree/btree.h"
#include "gedcom/out_file.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {

struct OutputState {
  int outputmode = LINEMODE;
  std::unique_ptr<ReplacingFile> file;  // a named output file
  std::FILE* Poutfp = nullptr;          // where text goes: file's, or stdout; null when none
  std::string outfilename;
  bool write_failed = false;
  int write_errno = 0;  // the system's reason for the first failed write
  int curcol = 1;
  int currow = 1;
  int rows = 0;  // __rows, __cols: 0 until the first pagemode
  int cols = 0;
  std::vector<char> pagebuffer;
  OutputDefault dflt;
  bool default_used = false;  // the default file or stdout was opened this run
};

OutputState& st() {
  static OutputState s;
  return s;
}

void write_raw(std::string_view text) {
  OutputState& s = st();
  if (text.empty() || !s.Poutfp) return;
  if (std::fwrite(text.data(), 1, text.size(), s.Poutfp) != text.size() && !s.write_failed) {
    s.write_failed = true;
    s.write_errno = errno;
  }
}

// The column after text: counted from its last newline, or from the
// column before it when it has none (and kept at the largest int).
void adjust_cols(std::string_view text) {
  OutputState& s = st();
  const std::size_t nl = text.rfind('\n');
  const long long after = static_cast<long long>(nl == std::string_view::npos ? text.size() : text.size() - nl - 1);
  const long long col = (nl == std::string_view::npos ? s.curcol : 1) + after;
  s.curcol = static_cast<int>(std::min<long long>(col, std::numeric_limits<int>::max()));
}

// Opens name (found through KLREPORTS) as the output file. When it cannot
// be made, says why in a message made from fmt (a text that names the
// file) and the system's reason, and gives false. A file inside a database
// directory is never written: a report aimed at the database's own files
// would destroy them.
bool open_named(const std::string& name, bool append, const char* fmt) {
  OutputState& s = st();
  std::optional<std::string> path = filepath(name, append ? "a" : "w", klreports);
  if (!path) {  // no name at all: there is no system reason to give
    message(strprintf(fmt, name.c_str()));
    return false;
  }
  std::string dbdir;
  if (in_database_dir(BTR, *path, &dbdir)) {
    mprintf(indbdr, name.c_str(), dbdir.c_str());
    return false;
  }
  auto file = std::make_unique<ReplacingFile>();
  std::string old;
  if (append) {
    // The new file starts as a copy of the old one, so that the old stays
    // whole until the new one is put in its place.
    if (FilePtr in{std::fopen(path->c_str(), "r")}) {
      char buf[1 << 16];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in.get())) > 0;) old.append(buf, n);
    }
  }
  if (!file->open(*path)) {
    message(with_reason(strprintf(fmt, name.c_str()), errno));
    return false;
  }
  s.file = std::move(file);
  s.Poutfp = s.file->fp();
  s.outfilename = name;
  s.write_failed = false;
  write_raw(old);
  return true;
}

}  // namespace

void set_output_default(OutputDefault d) {
  st().dflt = std::move(d);
}

bool ensure_output_file() {
  OutputState& s = st();
  if (s.Poutfp) return true;
  if (!s.default_used && s.dflt.kind != OutputDefault::Kind::ask) {
    s.default_used = true;
    if (s.dflt.kind == OutputDefault::Kind::standard_output) {
      s.Poutfp = stdout;
      s.outfilename.clear();
      s.write_failed = false;
      return true;
    }
    if (open_named(s.dflt.name, false, nofopn)) return true;
    message(noreport);
    return false;
  }
  std::string name = expand_home(ask_for_string(whtout, "enter file name: "));
  if (name.empty()) {
    message(noreport);
    return false;
  }
  if (!open_named(name, false, nofopn)) {
    message(noreport);
    return false;
  }
  return true;
}

void poutput(std::string_view text) {
  if (text.empty()) return;
  if (!ensure_output_file()) return;
  OutputState& s = st();
  if (s.outputmode == LINEMODE) {
    write_raw(text);
    adjust_cols(text);
    return;
  }
  // Page mode: characters beyond the right edge or below the last row
  // are dropped; nothing wraps.
  for (char c : text) {
    if (c == '\n') {
      s.curcol = 1;
      ++s.currow;
      continue;
    }
    if (s.curcol <= s.cols && s.currow <= s.rows && s.currow >= 1)
      s.pagebuffer[static_cast<std::size_t>((s.currow - 1) * s.cols + (s.curcol - 1))] = c;
    ++s.curcol;
  }
}

void initrassa() {
  OutputState& s = st();
  s.outputmode = LINEMODE;
  s.curcol = 1;
  s.default_used = false;
}

void finishrassa() {
  // Line-mode text is written as it comes: nothing waits in a buffer.
  if (std::FILE* fp = st().Poutfp) std::fflush(fp);
}

bool close_output(bool make_empty) {
  OutputState& s = st();
  if (!s.Poutfp && make_empty && !s.default_used && s.dflt.kind == OutputDefault::Kind::file) {
    s.default_used = true;
    if (!open_named(s.dflt.name, false, nowrit)) return false;
  }
  bool ok = !s.write_failed;
  int err = s.write_errno;
  const bool closed = s.file ? s.file->commit() : !s.Poutfp || std::fflush(s.Poutfp) == 0;
  if (!closed && ok) err = errno;
  ok = ok && closed;
  if (!ok) {
    const std::string what = strprintf(nowrit, s.outfilename.empty() ? "-" : s.outfilename.c_str());
    message(err ? with_reason(what, err) : what);
  }
  s.file.reset();
  s.Poutfp = nullptr;
  s.write_failed = false;
  return ok;
}

int output_mode() { return st().outputmode; }

void set_line_mode() {
  OutputState& s = st();
  s.outputmode = LINEMODE;
  s.curcol = 1;
}

bool set_page_mode(int rows, int cols) {
  if (rows < 1 || rows > MAXPAGE || cols < 1 || cols > MAXPAGE) return false;
  OutputState& s = st();
  s.outputmode = PAGEMODE;
  s.rows = rows;
  s.cols = cols;
  s.pagebuffer.assign(static_cast<std::size_t>(rows * cols), ' ');
  return true;
}

int page_rows() { return st().rows; }
int page_cols() { return st().cols; }
int current_row() { return st().currow; }
int current_col() { return st().curcol; }

void set_position(int row, int col) {
  st().currow = row;
  st().curcol = col;
}

void write_page() {
  OutputState& s = st();
  std::string out;
  for (int r = 0; r < s.rows; ++r) {
    std::string_view row(s.pagebuffer.data() + static_cast<std::size_t>(r * s.cols),
                         static_cast<std::size_t>(s.cols));
    std::size_t len = row.find_last_not_of(' ');
    out.append(row.substr(0, len == std::string_view::npos ? 1 : len + 1));
    out += '\n';
  }
  write_raw(out);
  std::fill(s.pagebuffer.begin(), s.pagebuffer.end(), ' ');
}

const std::string& output_file_name() { return st().outfilename; }

void new_output_file(const std::string& name, bool append) {
  OutputState& s = st();
  if (s.dflt.confined) return;
  if (s.Poutfp) {
    finishrassa();
    close_output(false);
  }
  s.outfilename = name;
  open_named(name, append, nodopn);
}
