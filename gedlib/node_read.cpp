// Reading GEDCOM: the line grammar, the file and string line readers, and
// the builders of trees from files and from record text.
#include <stdio_ext.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gedlib/node.h"
#include "gedlib/node_walk.h"
#include "gedlib/translat.h"
#include "support/messages.h"
#include "support/strings.h"
#include "support/user_port.h"

int lineno = 0;

namespace {

// Levels are read without an upper bound; very long runs of digits stop
// growing here, far above any legal level, so no arithmetic overflows.
constexpr int MAXLEVEL = 999999999;

char empty_text[1] = {'\0'};
std::string message_buf;  // the last line message, formatted with lineno

const char* line_message(const char* fmt) {
  message_buf = strprintf(fmt, lineno);
  return message_buf.c_str();
}

inline bool white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool digit(char c) { return c >= '0' && c <= '9'; }

// The first CR or LF in [p, e), or e; *nul is set to the first NUL before
// it when there is one and *nul is still null. Sixteen bytes are looked at
// at once where the processor can: a line is read twice by an import, and
// this scan is most of the reading.
inline const char* line_end(const char* p, const char* e, const char** nul) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
  for (; e - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned m = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
    if (const unsigned z = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        z && !*nul && (!m || __builtin_ctz(z) < __builtin_ctz(m)))
      *nul = p + __builtin_ctz(z);
    if (m) return p + __builtin_ctz(m);
  }
#endif
  for (; p < e && *p != '\n' && *p != '\r'; ++p)
    if (!*p && !*nul) *nul = p;
  return p;
}

// Whether the len characters of a line hold only white space.
inline bool blank_line(const char* p, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i)
    if (!white(p[i])) return false;
  return true;
}

// The file reader: a large buffer over the file being read, and the line
// buffers of the last line (the raw piece and its translation).
class FileReader {
 public:
  // Forgets what was read ahead; fp (may be null) becomes the file read.
  void reset(std::FILE* fp) {
    fp_ = fp;
    pos_ = end_ = 0;
    check_bom_ = true;
  }
  // True when what was read ahead cannot belong to fp: another file, or a
  // file opened since at the same address (it has no stdio buffer yet,
  // while the file read ahead had one from the first read).
  bool stale(std::FILE* fp) const {
    return fp != fp_ || (pos_ < end_ && __fbufsize(fp) == 0);
  }

  // The next physical line of the file into line (at most LINEBUFLEN - 1
  // characters kept, the rest of a longer line skipped, or added to *rest
  // when rest is not null, and *toolong set; *skipped_text tells whether
  // that rest held more than white space), with *len its length as a
  // string (up to a NUL character in it). False at the end of the file.
  bool next_line(char* line, std::size_t* len, bool* toolong, bool* skipped_text, std::string* rest) {
    std::size_t kept = 0;
    std::size_t cut = SIZE_MAX;  // where the first NUL kept is
    bool any = false;
    *toolong = *skipped_text = false;
    if (rest) rest->clear();
    for (;;) {
      if (pos_ == end_ && !fill()) {
        if (!any) return false;
        break;  // the last line ends without a terminator
      }
      any = true;
      const char* p = buf_.data() + pos_;
      const char* e = buf_.data() + end_;
      const char* nul = nullptr;
      const char* q = line_end(p, e, &nul);
      std::size_t chunk = static_cast<std::size_t>(q - p);
      std::size_t room = LINEBUFLEN - 1 - kept;
      std::size_t take = chunk < room ? chunk : room;
      if (nul && cut == SIZE_MAX && static_cast<std::size_t>(nul - p) < take)
        cut = kept + static_cast<std::size_t>(nul - p);
      std::memcpy(line + kept, p, take);
      kept += take;
      if (take < chunk) {
        *toolong = true;
        for (const char* r = p + take; r < q && !*skipped_text; ++r) *skipped_text = !white(*r);
        if (rest) rest->append(p + take, chunk - take);
      }
      pos_ += chunk;
      if (q < e) {
        // CR, LF, CR LF and LF CR each end one line.
        char term = *q;
        ++pos_;
        if (pos_ == end_) fill();
        if (pos_ < end_) {
          char c = buf_[pos_];
          if ((c == '\n' || c == '\r') && c != term) ++pos_;
        }
        break;
      }
    }
    line[kept] = '\0';
    *len = cut == SIZE_MAX ? kept : cut;
    return true;
  }

 private:
  // Reads the next piece of the file into the (consumed) buffer; false at
  // the end of the file. A byte-order mark is skipped when the piece is the
  // start of the file.
  bool fill() {
    if (!fp_) return false;
    pos_ = end_ = 0;
    bool at_start = false;
    if (check_bom_) {
      long where = std::ftell(fp_);
      at_start = where <= 0;  // 0, or a stream without positions
    }
    std::size_t n = std::fread(buf_.data(), 1, buf_.size(), fp_);
    if (n == 0) {
      // At the end; if the caller rewinds the file, the next piece may be
      // its start again.
      check_bom_ = true;
      return false;
    }
    end_ = n;
    if (check_bom_ && at_start && n >= 3 && static_cast<unsigned char>(buf_[0]) == 0xEF &&
        static_cast<unsigned char>(buf_[1]) == 0xBB && static_cast<unsigned char>(buf_[2]) == 0xBF)
      pos_ = 3;
    check_bom_ = false;
    return true;
  }

  std::FILE* fp_ = nullptr;
  std::vector<char> buf_ = std::vector<char>(256 * 1024);
  std::size_t pos_ = 0, end_ = 0;
  bool check_bom_ = true;
};

FileReader reader;
char linebuf[LINEBUFLEN];
char tranbuf[LINEBUFLEN];

// The splitting of lines too long for a GEDCOM line: the whole line (its
// first part in linebuf and the rest), and the CONC lines still to give.
struct LongLines {
  bool on = false;
  bool just_split = false;  // the line given last was the first part of one
  std::string rest;         // what follows linebuf on the line being read
  std::string whole;        // the line, parsed in place
  std::vector<std::string> pieces;
  std::size_t next = 0;  // the next piece to give
  int level = 0;         // the level of the pieces
  void forget() {
    pieces.clear();
    next = 0;
    just_split = false;
  }
};
LongLines long_lines;
char conc_tag[] = "CONC";

// State of the record builder over a file: the line read ahead (copied, so
// that it survives any reading in between), the file's first level and
// whether its end was met.
struct LookAhead {
  bool have = false;
  int lev = 0;
  std::string xref, tag, val;
  void set(int l, std::string_view x, std::string_view t, std::string_view v) {
    have = true;
    lev = l;
    xref.assign(x);
    tag.assign(t);
    val.assign(v);
  }
};
LookAhead ahead;
int lev0 = 0;
bool ateof = false;

// Adds a node for a line at level lev to the tree being built, whose last
// node is *pcur at level *pcurlev; lev is at least the base level and at
// most *pcurlev + 1.
void place_line(NODE* pcur, int* pcurlev, int lev, std::string_view xref, std::string_view tag,
                std::string_view val) {
  NODE cur = *pcur;
  if (lev == *pcurlev + 1) {
    NODE n = create_node(xref, tag, val, cur);
    cur->n_child = n;
    *pcur = n;
    *pcurlev = lev;
    return;
  }
  while (*pcurlev > lev) {
    cur = cur->n_parent;
    --*pcurlev;
  }
  NODE n = create_node(xref, tag, val, cur->n_parent);
  cur->n_sibling = n;
  *pcur = n;
}

}  // namespace

// Lines ----------------------------------------------------------------

namespace {

// The line grammar, with lines longer than max_len characters (once
// trailing white space is removed) too long. The lengths of the pieces go
// to *pieces when it is given. len is the line's length, when known.
int parse_line(char* p, std::size_t max_len, int* plev, char** pxref, char** ptag, char** pval,
               const char** pmsg, LinePieces* pieces = nullptr, std::size_t len = SIZE_MAX) {
  LinePieces none;
  LinePieces& lens = pieces ? *pieces : none;
  lens = LinePieces{};
  *pmsg = nullptr;
  *pxref = empty_text;
  *pval = empty_text;
  if (!p || !*p) {
    *pmsg = line_message(reremp);
    return 0;
  }
  if (len == SIZE_MAX) len = std::strlen(p);
  while (len > 0 && white(p[len - 1])) p[--len] = '\0';
  if (len > max_len) {
    *pmsg = line_message(rerlng);
    return 0;
  }
  const char* end = p + len;
  while (white(*p)) ++p;
  if (!digit(*p)) {
    *pmsg = line_message(rernlv);
    return 0;
  }
  int lev = 0;
  while (digit(*p)) {
    int d = *p++ - '0';
    lev = lev <= (MAXLEVEL - d) / 10 ? lev * 10 + d : MAXLEVEL;
  }
  *plev = lev;
  while (white(*p)) ++p;
  if (!*p) {
    *pmsg = line_message(rerinc);
    return 0;
  }
  if (*p == '@') {
    if (p[1] == '@') {
      *pmsg = line_message(rerbln);
      return 0;
    }
    // The closing '@' is looked for within the line only.
    char* close = std::strchr(p + 1, '@');
    if (!close || !close[1]) {
      *pmsg = line_message(rerinc);
      return 0;
    }
    if (!white(close[1])) {
      *pmsg = line_message(rernwt);
      return 0;
    }
    *pxref = p;
    lens.xref = static_cast<std::size_t>(close + 1 - p);
    close[1] = '\0';
    p = close + 2;
    while (white(*p)) ++p;
    if (!*p) {
      *pmsg = line_message(rerinc);
      return 0;
    }
  }
  *ptag = p;
  while (*p && !white(*p)) ++p;
  lens.tag = static_cast<std::size_t>(p - *ptag);
  if (!*p) return 1;
  *p++ = '\0';
  while (white(*p)) ++p;
  *pval = p;
  lens.val = static_cast<std::size_t>(end - p);
  return 1;
}

}  // namespace

int buffer_to_line(char* p, int* plev, char** pxref, char** ptag, char** pval,
                   const char** pmsg) {
  return parse_line(p, MAXGEDLINE, plev, pxref, ptag, pval, pmsg);
}

namespace {

std::size_t digits(int n) { return std::to_string(n).size(); }

// The line held in long_lines.whole, too long for a GEDCOM line: the line
// with as much of its value as fits, the rest left in long_lines.pieces.
int split_long_line(int* plev, char** pxref, char** ptag, char** pval, const char** pmsg) {
  LongLines& ll = long_lines;
  int r = parse_line(ll.whole.data(), SIZE_MAX, plev, pxref, ptag, pval, pmsg);
  if (r != 1) return r;
  std::string_view tag = *ptag, val = *pval;
  const std::size_t head = digits(*plev) + 1 + (**pxref ? std::strlen(*pxref) + 1 : 0) + tag.size() + 1;
  // A continuation goes on beside its line, any other line below it.
  ll.level = *plev > 0 && (tag == "CONC" || tag == "CONT") ? *plev : *plev + 1;
  const std::size_t max = static_cast<std::size_t>(MAXGEDLINE);
  const std::size_t room = max - (digits(ll.level) + 1 + 4 + 1);
  std::size_t first = head < max ? conc_cut_point(val, max - head) : 0;
  ll.pieces.clear();
  ll.next = 0;
  for (std::string_view left = first ? val.substr(first) : std::string_view(); !left.empty();) {
    std::size_t cut = left.size() <= room ? left.size() : conc_cut_point(left, room);
    if (!cut) {
      first = 0;
      break;
    }
    ll.pieces.emplace_back(left.substr(0, cut));
    left.remove_prefix(cut);
  }
  if (!first) {
    ll.pieces.clear();
    *pxref = *pval = empty_text;
    *pmsg = line_message(rerlng);
    return 0;
  }
  (*pval)[first] = '\0';
  ll.just_split = true;
  return 1;
}

}  // namespace

void reset_file_reader() {
  reader.reset(nullptr);
  long_lines.forget();
}

void set_long_line_split(bool on) {
  long_lines.on = on;
  long_lines.forget();
}

bool last_line_split() { return long_lines.just_split; }

namespace {

// file_to_line, with the lengths of the pieces of the line in *pieces
// when it is given.
int file_line(std::FILE* fp, TRANTABLE tt, int* plev, char** pxref, char** ptag, char** pval,
              const char** pmsg, LinePieces* pieces) {
  *pmsg = nullptr;
  LongLines& ll = long_lines;
  ll.just_split = false;
  if (reader.stale(fp)) {
    reader.reset(fp);
    ll.forget();
  }
  if (ll.next < ll.pieces.size()) {
    *plev = ll.level;
    *pxref = empty_text;
    *ptag = conc_tag;
    std::string& piece = ll.pieces[ll.next++];
    *pval = piece.data();
    if (pieces) *pieces = {0, std::strlen(conc_tag), piece.size()};
    return 1;
  }
  for (;;) {
    bool toolong = false, skipped_text = false;
    std::size_t len;
    if (!reader.next_line(linebuf, &len, &toolong, &skipped_text, ll.on ? &ll.rest : nullptr)) return -1;
    ++lineno;
    char* line = linebuf;
    if (tt) {
      translate_line(tt, linebuf, tranbuf, LINEBUFLEN);
      line = tranbuf;
      len = std::strlen(line);
    }
    // A blank line is skipped, but not a long one with text past the part
    // kept.
    if (blank_line(line, len) && !skipped_text) continue;
    if (ll.on) {
      std::string_view kept(line, len);
      while (!kept.empty() && white(kept.back())) kept.remove_suffix(1);
      if (toolong || kept.size() > static_cast<std::size_t>(MAXGEDLINE)) {
        ll.whole.assign(linebuf);
        ll.whole += ll.rest;
        if (tt) ll.whole = translate_string(tt, ll.whole, ll.whole.size() * MAX_MAP_SIDE + 2);
        int r = split_long_line(plev, pxref, ptag, pval, pmsg);
        if (pieces) {
          // A line that cannot be split has no tag to measure.
          *pieces = r == 1 ? LinePieces{std::strlen(*pxref), std::strlen(*ptag), std::strlen(*pval)}
                           : LinePieces{};
        }
        return r;
      }
    }
    if (toolong) {
      *pxref = *pval = empty_text;
      if (pieces) *pieces = {};
      *pmsg = line_message(rerlng);
      return 0;
    }
    return parse_line(line, MAXGEDLINE, plev, pxref, ptag, pval, pmsg, pieces, len);
  }
}

}  // namespace

int file_to_line(std::FILE* fp, TRANTABLE tt, int* plev, char** pxref, char** ptag,
                 char** pval, const char** pmsg) {
  return file_line(fp, tt, plev, pxref, ptag, pval, pmsg, nullptr);
}

int file_to_line(std::FILE* fp, TRANTABLE tt, int* plev, char** pxref, char** ptag,
                 char** pval, const char** pmsg, LinePieces* pieces) {
  return file_line(fp, tt, plev, pxref, ptag, pval, pmsg, pieces);
}

int string_to_line(char** ps, int* plev, char** pxref, char** ptag, char** pval,
                   const char** pmsg) {
  *pmsg = nullptr;
  char* p = *ps;
  if (!p || !*p) return 0;
  if (char* nl = std::strchr(p, '\n')) {
    *nl = '\0';
    *ps = nl + 1;
  } else {
    *ps = p + std::strlen(p);
  }
  ++lineno;
  // Record text is Kinloom's own, written back from lines that were read
  // within the limit; writing may make a line longer than it was read (the
  // blank after the level that "1NOTE" leaves out, a longer key given by
  // an import), so stored lines are read at any length.
  return parse_line(p, SIZE_MAX, plev, pxref, ptag, pval, pmsg);
}

// Trees from files -----------------------------------------------------

NODE next_fp_to_node(std::FILE* fp, bool list, TRANTABLE tt, const char** pmsg, bool* peof) {
  *pmsg = nullptr;
  *peof = false;
  if (ateof) {
    *peof = true;
    *pmsg = fileof;
    ahead.have = false;
    return nullptr;
  }
  int lev;
  char *xref, *tag, *val;
  LinePieces pieces;
  if (!ahead.have) {
    int r = file_line(fp, tt, &lev, &xref, &tag, &val, pmsg, &pieces);
    if (r < 0) {
      *peof = ateof = true;
      *pmsg = fileof;
      return nullptr;
    }
    if (r == 0) return nullptr;
    ahead.set(lev, {xref, pieces.xref}, {tag, pieces.tag}, {val, pieces.val});
  }
  if (ahead.lev != lev0) {
    *pmsg = rerwlv;
    return nullptr;
  }
  NODE root = create_node(ahead.xref, ahead.tag, ahead.val, nullptr);
  ahead.have = false;
  NODE cur = root;
  int curlev = lev0;
  for (;;) {
    int r = file_line(fp, tt, &lev, &xref, &tag, &val, pmsg, &pieces);
    if (r < 0) {
      *peof = ateof = true;
      return root;
    }
    if (r == 0) {
      free_nodes(root);
      return nullptr;
    }
    if (lev > curlev + 1 || lev < lev0) {
      *pmsg = line_message(rerilv);
      free_nodes(root);
      return nullptr;
    }
    if (lev == lev0 && !list) {
      ahead.set(lev, {xref, pieces.xref}, {tag, pieces.tag}, {val, pieces.val});
      return root;
    }
    place_line(&cur, &curlev, lev, {xref, pieces.xref}, {tag, pieces.tag}, {val, pieces.val});
  }
}

NODE first_fp_to_node(std::FILE* fp, bool list, TRANTABLE tt, const char** pmsg, bool* peof) {
  ateof = false;
  ahead.have = false;
  lineno = 0;
  *pmsg = nullptr;
  *peof = false;
  reader.reset(fp);
  long_lines.forget();
  int lev;
  char *xref, *tag, *val;
  LinePieces pieces;
  int r = file_line(fp, tt, &lev, &xref, &tag, &val, pmsg, &pieces);
  if (r < 0) {
    *peof = ateof = true;
    *pmsg = fileof;
    return nullptr;
  }
  if (r == 0) return nullptr;
  lev0 = lev;
  ahead.set(lev, {xref, pieces.xref}, {tag, pieces.tag}, {val, pieces.val});
  return next_fp_to_node(fp, list, tt, pmsg, peof);
}

NODE file_to_node(const std::string& fname, TRANTABLE tt, const char** pmsg, bool* pemp) {
  *pmsg = nullptr;
  *pemp = false;
  FilePtr fp(std::fopen(fname.c_str(), "r"));
  if (!fp) {
    message_buf = strprintf(nodopn, fname.c_str());
    *pmsg = message_buf.c_str();
    return nullptr;
  }
  NODE node = first_fp_to_node(fp.get(), true, tt, pmsg, pemp);
  fp.reset();
  // The file is closed; another one may be opened at the same address.
  reader.reset(nullptr);
  return node;
}

// Trees from record text ------------------------------------------------

NODE string_to_node(char* str) {
  lineno = 0;
  int lev;
  char *xref, *tag, *val;
  const char* msg;
  char* s = str;
  if (!string_to_line(&s, &lev, &xref, &tag, &val, &msg)) return nullptr;
  NODE root = create_node(xref, tag, val, nullptr);
  NODE cur = root;
  int base = lev, curlev = lev;
  for (;;) {
    if (!string_to_line(&s, &lev, &xref, &tag, &val, &msg)) {
      if (!msg) return root;
      free_nodes(root);
      return nullptr;
    }
    if (lev > curlev + 1 || lev < base) {
      stdout_printf(nodilv, lineno);
      free_nodes(root);
      return nullptr;
    }
    place_line(&cur, &curlev, lev, xref, tag, val);
  }
}

namespace {

// One line of record text in the grammar of parse_line, when that grammar
// takes it: its level, cross-reference, tag and value as views into line.
// False for a line it refuses (whose message is then parse_line's).
bool quick_line(std::string_view line, int* plev, std::string_view* xref, std::string_view* tag,
                std::string_view* val) {
  std::size_t len = line.size();
  while (len > 0 && white(line[len - 1])) --len;
  if (len == 0) return false;
  const char* p = line.data();
  const char* const end = p + len;  // the last character is not white
  while (white(*p)) ++p;
  if (!digit(*p)) return false;
  int lev = 0;
  while (p < end && digit(*p)) {
    int d = *p++ - '0';
    lev = lev <= (MAXLEVEL - d) / 10 ? lev * 10 + d : MAXLEVEL;
  }
  while (p < end && white(*p)) ++p;
  if (p == end) return false;
  *xref = {};
  if (*p == '@') {
    if (p + 1 < end && p[1] == '@') return false;
    const void* at = std::memchr(p + 1, '@', static_cast<std::size_t>(end - (p + 1)));
    const char* close = static_cast<const char*>(at);
    if (!close || close + 1 == end || !white(close[1])) return false;
    *xref = std::string_view(p, static_cast<std::size_t>(close + 1 - p));
    p = close + 2;
    while (p < end && white(*p)) ++p;
    if (p == end) return false;
  }
  const char* t = p;
  while (p < end && !white(*p)) ++p;
  *tag = std::string_view(t, static_cast<std::size_t>(p - t));
  *val = {};
  if (p < end) {
    ++p;
    while (white(*p)) ++p;  // a character that is not white comes before end
    *val = std::string_view(p, static_cast<std::size_t>(end - p));
  }
  *plev = lev;
  return true;
}

// The common line of record text, as Kinloom writes it, read in one pass:
// the level, one space, a cross-reference and one space when there is
// one, the tag, and one space and the value when there is one, the line
// ending at a newline; a cross-reference, tag and value begin with a
// printable character, and the tag and the value end with one. *next is
// where the following line begins. The pieces are those quick_line gives
// for the line; false for any other line, and for a last line without its
// newline (quick_line may still take them).
[[gnu::always_inline]] inline bool common_line(const char* p, const char* end, const char** next, int* plev,
                 std::string_view* xref, std::string_view* tag, std::string_view* val) {
  const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
  if (!eol) return false;
  // Every scan below stops at the newline at eol, which is neither a
  // digit, nor printable, nor '@' or a space: none needs a bound.
  auto printable = [](const char* q) { return static_cast<unsigned char>(*q) > ' '; };
  if (!digit(*p)) return false;
  int lev = *p++ - '0';
  while (digit(*p)) {
    int d = *p++ - '0';
    lev = lev <= (MAXLEVEL - d) / 10 ? lev * 10 + d : MAXLEVEL;
  }
  if (*p != ' ' || !printable(++p)) return false;
  *xref = {};
  if (*p == '@') {
    const char* close = p + 1;
    while (*close != '@' && *close != '\n') ++close;
    if (close == p + 1 || *close != '@' || close[1] != ' ' || !printable(close + 2)) return false;
    *xref = std::string_view(p, static_cast<std::size_t>(close + 1 - p));
    p = close + 2;
  }
  const char* t = p;
  while (printable(p)) ++p;
  *tag = std::string_view(t, static_cast<std::size_t>(p - t));
  *val = {};
  if (*p == ' ') {
    const char* v = p + 1;
    if (!printable(v) || white(eol[-1])) return false;
    *val = std::string_view(v, static_cast<std::size_t>(eol - v));
    p = eol;
  }
  if (p != eol) return false;
  *next = eol + 1;
  *plev = lev;
  return true;
}

}  // namespace

NODE string_to_node(std::string text) { return record_text_to_node(text); }

NODE record_text_to_node(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  // Lines the quick reader does not take, and levels out of place, go to
  // the reader of char* text, whose messages and results they get.
  auto slow = [&](NODE partial) {
    free_nodes(partial);
    std::string copy(text);
    return string_to_node(copy.data());
  };
  int lines = 0;
  std::size_t pos = 0;
  auto next = [&](int* lev, std::string_view* xref, std::string_view* tag, std::string_view* val)
                  __attribute__((always_inline)) {
    ++lines;
    const char* after;
    if (common_line(text.data() + pos, text.data() + text.size(), &after, lev, xref, tag, val)) {
      pos = static_cast<std::size_t>(after - text.data());
      return true;
    }
    const std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    return quick_line(line, lev, xref, tag, val);
  };
  if (text.empty()) {
    lineno = 0;
    return nullptr;
  }
  int lev;
  std::string_view xref, tag, val;
  if (!next(&lev, &xref, &tag, &val)) return slow(nullptr);
  NODE root = create_node(xref, tag, val, nullptr);
  NODE cur = root;
  const int base = lev;
  int curlev = lev;
  while (pos < text.size()) {
    if (!next(&lev, &xref, &tag, &val) || lev > curlev + 1 || lev < base) return slow(root);
    place_line(&cur, &curlev, lev, xref, tag, val);
  }
  lineno = lines;
  return root;
}
