#include "gedcom/decode.h"

#include <fcntl.h>
#include <iconv.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "gedcom/ansel.h"
#include "gedcom/file_view.h"
#include "gedcom/line_ends.h"
#include "support/messages.h"
#include "support/strings.h"

namespace {

// The copy is written in pieces of about this size.
constexpr std::size_t FLUSH_AT = 1 << 20;
// Bytes named in one warning; more are shown as "...".
constexpr int NAMED_BYTES = 8;
constexpr char32_t REPLACEMENT = 0xFFFD;
// Scans of a whole file go through it a window of this size at a time,
// giving back the memory of the pages they have passed.
constexpr std::size_t WINDOW = std::size_t{4} << 20;

// The pages of a file's text given back as a scan passes them (nothing
// without a view: a text held in memory).
class Passed {
 public:
  Passed(std::string_view text, const FileView* view) : text_(text), view_(view) {}
  // The scan has reached p.
  void at(std::size_t p) {
    if (view_ && p >= done_ + WINDOW) {
      view_->release(text_.data() + done_, text_.data() + p);
      done_ = p;
    }
  }
  // The bytes from from to to have been looked at again: those already
  // given back are given back again.
  void again(std::size_t from, std::size_t to) const {
    if (view_ && from < done_) view_->release(text_.data() + from, text_.data() + std::min(to, done_));
  }

 private:
  std::string_view text_;
  const FileView* view_;
  std::size_t done_ = 0;  // given back up to here
};

// The high half (bytes 0x80 to 0xFF) of a code page in UTF-8, made
// through iconv; len 0 where the page has no character.
struct ByteTable {
  std::array<std::array<char, 4>, 128> bytes{};
  std::array<std::uint8_t, 128> len{};
  std::string_view of(unsigned char b) const {
    return std::string_view(bytes[b - 0x80].data(), len[b - 0x80]);
  }
};

const char* iconv_name(Charset cs) {
  switch (cs) {
    case Charset::cp1252: return "CP1252";
    case Charset::cp437: return "IBM437";
    case Charset::cp850: return "IBM850";
    case Charset::macroman: return "MACINTOSH";
    default: return nullptr;
  }
}

// The table of a code page, made once; null when iconv cannot read it.
const ByteTable* code_page(Charset cs) {
  static std::array<std::optional<ByteTable>, 9> tables;
  static std::array<bool, 9> tried{};
  const std::size_t i = static_cast<std::size_t>(cs);
  if (!tried[i]) {
    tried[i] = true;
    const char* name = iconv_name(cs);
    iconv_t cd = name ? iconv_open("UTF-8", name) : reinterpret_cast<iconv_t>(-1);
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      ByteTable t;
      for (int b = 0x80; b <= 0xFF; ++b) {
        char in = static_cast<char>(b);
        char out[8];
        char* ip = &in;
        char* op = out;
        std::size_t il = 1, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && il == 0 &&
            sizeof out - ol <= 4) {
          t.len[b - 0x80] = static_cast<std::uint8_t>(sizeof out - ol);
          std::memcpy(t.bytes[b - 0x80].data(), out, sizeof out - ol);
        }
      }
      iconv_close(cd);
      tables[i] = t;
    }
  }
  return tables[i] ? &*tables[i] : nullptr;
}

// The decoded text, kept in memory or written to a file piece by piece.
class Sink {
 public:
  explicit Sink(std::string* keep) : keep_(keep) {}
  explicit Sink(std::FILE* fp) : fp_(fp) {}
  ~Sink() { flush(); }
  std::string& buf() { return keep_ ? *keep_ : buf_; }
  void append(std::string_view s) {
    std::string& b = buf();
    b.append(s);
    if (fp_ && b.size() >= FLUSH_AT) flush();
  }
  void put(char32_t c) {
    append_utf8(buf(), c);
    if (fp_ && buf_.size() >= FLUSH_AT) flush();
  }
  bool flush() {
    if (fp_ && !buf_.empty()) {
      ok_ = ok_ && std::fwrite(buf_.data(), 1, buf_.size(), fp_) == buf_.size();
      buf_.clear();
    }
    return ok_;
  }

 private:
  std::string* keep_ = nullptr;
  std::FILE* fp_ = nullptr;
  std::string buf_;
  bool ok_ = true;
};

// The problems of the line being decoded, given as warnings at its end.
class LineProblems {
 public:
  void read_as_ansi(unsigned unit) { add(&ansi_, &n_ansi_, unit); }
  void replaced(unsigned unit) { add(&replaced_, &n_replaced_, unit); }
  void dangling_mark() { dangling_ = true; }
  // The warnings of line, for text in set cs; the line starts again clean.
  void note(int line, Charset cs, std::vector<FileNote>* notes) {
    if (n_ansi_) notes->push_back({line, strprintf(chrbad, line, charset_name(cs), ansi_.c_str())});
    if (n_replaced_)
      notes->push_back({line, strprintf(chrrep, line, charset_name(cs), replaced_.c_str())});
    if (dangling_) notes->push_back({line, strprintf(chrmrk, line)});
    *this = LineProblems();
  }

 private:
  static void add(std::string* list, int* n, unsigned unit) {
    if (++*n > NAMED_BYTES) {
      if (*n == NAMED_BYTES + 1) *list += " ...";
      return;
    }
    if (!list->empty()) *list += ' ';
    *list += strprintf(unit > 0xFF ? "0x%04X" : "0x%02X", unit);
  }
  std::string ansi_, replaced_;
  int n_ansi_ = 0, n_replaced_ = 0;
  bool dangling_ = false;
};

// The position of the first byte above ASCII in text from p, or its size.
// Eight bytes are looked at at a time.
std::size_t next_high_byte(std::string_view text, std::size_t p) {
  const char* t = text.data();
  const std::size_t n = text.size();
  for (; p + 8 <= n; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, t + p, 8);
    if (std::uint64_t high = w & 0x8080808080808080ULL) {
      if constexpr (std::endian::native == std::endian::little) return p + std::countr_zero(high) / 8;
      break;
    }
  }
  while (p < n && !(static_cast<unsigned char>(t[p]) & 0x80)) ++p;
  return p;
}

// Decodes files in one of the sets that extend ASCII. Runs of ASCII are
// copied as they are; lines are counted only to name the line of a
// problem.
class ByteDecoder {
 public:
  ByteDecoder(Charset cs, Sink* out, std::vector<FileNote>* notes)
      : cs_(cs), out_(out), notes_(notes), page_(code_page(cs)), ansi_(code_page(Charset::cp1252)) {}
  // The text to decode is that of view, whose pages are given back as
  // they are decoded.
  void give_back(const FileView* view) { view_ = view; }
  // False when a table the set needs cannot be made.
  bool usable() const { return ansi_ && (page_ || !iconv_name(cs_)); }

  void run(std::string_view text) {
    text_ = text;
    passed_.emplace(text, view_);
    for (std::size_t p = 0; p < text.size();) {
      std::size_t h = next_high_byte(text.substr(0, std::min(text.size(), p + WINDOW)), p);
      out_->append(text.substr(p, h - p));
      if (h == text.size()) break;
      p = h < p + WINDOW ? decode_at(h) : h;
      passed_->at(p);
    }
    if (problem_line_) problems_.note(problem_line_, cs_, notes_);
  }

 private:
  // Decodes what begins with the byte above ASCII at p; the position
  // after it.
  std::size_t decode_at(std::size_t p) {
    const auto* t = reinterpret_cast<const unsigned char*>(text_.data());
    const unsigned char b = t[p];
    if (cs_ == Charset::ansel) return decode_ansel(p);
    if (cs_ == Charset::utf8) {
      std::size_t k = utf8_char_len(t + p, t + text_.size());
      if (!k) {
        fallback(p);
        return p + 1;
      }
      out_->append(text_.substr(p, k));
      return p + k;
    }
    if (!page_) {  // ASCII
      fallback(p);
      return p + 1;
    }
    std::string_view s = page_->of(b);
    if (s.empty()) {
      problem(p).replaced(b);
      out_->put(REPLACEMENT);
    } else {
      out_->append(s);
    }
    return p + 1;
  }

  // The problems of the line of the byte at p.
  LineProblems& problem(std::size_t p) {
    while (counted_ < p) {
      const std::size_t from = counted_, to = std::min(p, from + WINDOW);
      for (; counted_ < to; ++counted_) lines_.feed(static_cast<unsigned char>(text_[counted_]));
      passed_->again(from, to);
    }
    if (problem_line_ && problem_line_ != lines_.line()) problems_.note(problem_line_, cs_, notes_);
    problem_line_ = lines_.line();
    return problems_;
  }

  // The byte at p is not valid in the set: its Windows-1252 character, or
  // U+FFFD where that has none, is added to out.
  void fallback(std::size_t p, std::string* out = nullptr) {
    const unsigned char b = static_cast<unsigned char>(text_[p]);
    std::string_view s = ansi_->of(b);
    std::string& o = out ? *out : out_->buf();
    if (s.empty()) {
      problem(p).replaced(b);
      append_utf8(o, REPLACEMENT);
    } else {
      problem(p).read_as_ansi(b);
      o.append(s);
    }
  }

  // ANSEL: the marks written before a letter follow it in Unicode, and the
  // letter with its marks is put in composed form.
  std::size_t decode_ansel(std::size_t p) {
    const auto* t = reinterpret_cast<const unsigned char*>(text_.data());
    const std::size_t n = text_.size();
    std::size_t q = p;
    while (q < n && ansel_combining(t[q])) ++q;
    if (q == p) {  // a letter or sign of the upper half
      if (char32_t c = ansel_char(t[p]))
        out_->put(c);
      else
        fallback(p);
      return p + 1;
    }
    // A mark with no letter after it on its line is kept on a space.
    const bool dangling = q == n || t[q] == '\n' || t[q] == '\r';
    const std::size_t end = dangling ? q : q + 1;
    const bool plain = dangling || t[q] < 0x80 || ansel_char(t[q]);
    // One mark on an ASCII letter, the common case, is looked up directly.
    std::string* single =
        !dangling && q == p + 1 && t[q] < 0x80 ? &single_[(t[p] - 0xE0) * 128 + t[q]] : nullptr;
    if (single && !single->empty()) {
      out_->append(*single);
      return end;
    }
    std::string key(text_.substr(p, end - p));
    if (plain && !single) {
      auto it = composed_.find(key);
      if (it != composed_.end()) {
        out_->append(it->second);
        if (dangling) problem(p).dangling_mark();
        return end;
      }
    }
    std::string cluster;
    if (dangling) {
      problem(p).dangling_mark();
      cluster = " ";
    } else if (char32_t c = ansel_char(t[q]); c || t[q] == 0) {
      append_utf8(cluster, c);
    } else {
      fallback(q, &cluster);
    }
    for (std::size_t m = p; m < q; ++m) append_utf8(cluster, ansel_char(t[m]));
    std::string nfc = compose(cluster);
    out_->append(nfc);
    if (single)
      *single = std::move(nfc);
    else if (plain)
      composed_.emplace(std::move(key), std::move(nfc));
    return end;
  }

  // text in Unicode's composed form (NFC), through ICU; text as it is
  // when ICU fails.
  static std::string compose(const std::string& text) {
    UErrorCode err = U_ZERO_ERROR;
    static const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(err);
    std::string out;
    if (!nfc) return text;
    icu::StringByteSink<std::string> sink(&out);
    err = U_ZERO_ERROR;
    nfc->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr, err);
    return U_SUCCESS(err) ? out : text;
  }

  Charset cs_;
  Sink* out_;
  std::vector<FileNote>* notes_;
  const ByteTable* page_;
  const ByteTable* ansi_;
  std::string_view text_;
  const FileView* view_ = nullptr;
  std::optional<Passed> passed_;
  // Lines counted up to counted_; the line with problems not yet noted.
  LineCounter lines_;
  std::size_t counted_ = 0;
  int problem_line_ = 0;
  LineProblems problems_;
  // ANSEL letters with marks, by their bytes, and their composed form:
  // one mark on an ASCII letter by mark and letter, any other by its bytes.
  std::vector<std::string> single_ = std::vector<std::string>(32 * 128);
  std::unordered_map<std::string, std::string> composed_;
};

// UTF-16 (without its byte-order mark) in the given byte order.
void decode_utf16(std::string_view text, bool little, Sink* out, std::vector<FileNote>* notes,
                  const FileView* view) {
  Passed passed(text, view);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t units = text.size() / 2;
  auto unit = [&](std::size_t i) -> unsigned {
    return little ? p[2 * i] | (p[2 * i + 1] << 8) : (p[2 * i] << 8) | p[2 * i + 1];
  };
  LineCounter lines;
  LineProblems problems;
  int problem_line = 0;
  auto bad = [&](unsigned u) {
    if (problem_line && problem_line != lines.line()) problems.note(problem_line, Charset::utf16le, notes);
    problem_line = lines.line();
    problems.replaced(u);
    out->put(REPLACEMENT);
  };
  for (std::size_t i = 0; i < units; ++i) {
    unsigned u = unit(i);
    char32_t c = u;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((u - 0xD800) << 10) + (unit(++i) - 0xDC00);
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      bad(u);
      continue;
    }
    lines.feed(c);
    out->put(c);
    passed.at(2 * i);
  }
  if (text.size() % 2) bad(p[text.size() - 1]);
  if (problem_line) problems.note(problem_line, Charset::utf16le, notes);
}

// text decoded from cs into out; the pages of view, when given, are
// given back as they are decoded.
bool decode_into(std::string_view text, Charset cs, Sink* out, std::vector<FileNote>* notes,
                 const FileView* view = nullptr) {
  if (cs == Charset::utf16le || cs == Charset::utf16be) {
    decode_utf16(text, cs == Charset::utf16le, out, notes, view);
    return true;
  }
  ByteDecoder d(cs, out, notes);
  if (!d.usable()) return false;
  d.give_back(view);
  d.run(text);
  return true;
}

// Whether text (of view) is all valid UTF-8, a window at a time, its
// pages given back as they are passed. A window ends before a byte that
// can begin a character, so no character is cut (more than three
// continuation bytes in a row are never valid).
bool valid_utf8_of(std::string_view text, const FileView& view) {
  for (std::size_t p = 0; p < text.size();) {
    std::size_t end = std::min(text.size(), p + WINDOW);
    for (int k = 0; k < 4 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++k)
      ++end;
    const bool valid = valid_utf8(text.substr(p, end - p));
    view.release(text.data() + p, text.data() + end);
    if (!valid) return false;
    p = end;
  }
  return true;
}

// Whether text (of view) has a byte above ASCII, a window at a time, its
// pages given back as they are passed.
bool any_high_byte(std::string_view text, const FileView& view) {
  for (std::size_t p = 0; p < text.size(); p += WINDOW) {
    std::string_view window = text.substr(p, WINDOW);
    const bool found = next_high_byte(window, 0) < window.size();
    view.release(window.data(), window.data() + window.size());
    if (found) return true;
  }
  return false;
}

// A new temporary file without a name in the directory for temporary
// files, open for reading and writing; null when there is none. *dir
// receives the directory.
FilePtr unnamed_temporary(std::string* dir) {
  const char* t = std::getenv("TMPDIR");
  *dir = t && *t ? t : "/tmp";
  int fd = open(dir->c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::string name = *dir + "/kinloom-import-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlink(name.c_str());
  }
  if (fd < 0) return nullptr;
  FilePtr fp(fdopen(fd, "w+"));
  if (!fp) close(fd);
  return fp;
}

}  // namespace

bool decode_text(std::string_view text, Charset cs, std::string* out, std::vector<FileNote>* notes) {
  Sink sink(out);
  return decode_into(text, cs, &sink, notes);
}

bool GedcomInput::open(std::FILE* in, const std::string& fname, std::string* why) {
  in_ = in;
  copy_.reset();
  notes_.clear();
  FileView view(in);
  std::string_view text = view.text();
  CharsetChoice choice = choose_charset(text);
  text.remove_prefix(std::min(choice.skip, text.size()));

  // A set the header does not name, or names wrongly, follows from the
  // bytes: UTF-8 when they are valid UTF-8, else the GEDCOM default.
  charset_ = choice.charset;
  bool utf8_checked = false;
  if (choice.how == CharsetChoice::undeclared || choice.how == CharsetChoice::unknown) {
    utf8_checked = true;
    charset_ = valid_utf8_of(text, view) ? Charset::utf8 : Charset::ansel;
    if (choice.how == CharsetChoice::unknown)
      notes_.push_back({choice.line, strprintf(chrunk, choice.line, choice.name.c_str(),
                                               charset_name(charset_))});
    else if (charset_ == Charset::ansel)
      notes_.push_back({0, chrdef});
  }

  bool needed;
  if (charset_ == Charset::utf16le || charset_ == Charset::utf16be)
    needed = true;
  else if (charset_ == Charset::utf8)
    needed = !utf8_checked && !valid_utf8_of(text, view);
  else
    needed = any_high_byte(text, view);
  if (!needed) return true;
  // A copy of part of the file would load as if it were the whole.
  if (!view.complete()) {
    *why = rderrs;
    return false;
  }

  std::string dir;
  FilePtr copy = unnamed_temporary(&dir);
  if (!copy) {
    *why = strprintf(chrcpy, fname.c_str(), dir.c_str());
    return false;
  }
  bool readable;
  bool written;
  {
    Sink sink(copy.get());
    readable = decode_into(text, charset_, &sink, &notes_, &view);
    written = sink.flush();
  }
  if (!readable) {
    *why = strprintf(chrsys, charset_name(charset_));
    return false;
  }
  if (!written || std::fflush(copy.get()) != 0 || std::fseek(copy.get(), 0, SEEK_SET) != 0) {
    *why = strprintf(chrcpy, fname.c_str(), dir.c_str());
    return false;
  }
  copy_ = std::move(copy);
  return true;
}
