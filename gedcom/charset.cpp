#include "gedcom/charset.h"

#include <cstring>

#include "gedcom/line_ends.h"
#include "gedlib/node.h"
#include "support/strings.h"

namespace {

// The header is looked for in this much of the start of a file.
constexpr std::size_t HEADER_SPAN = 256 * 1024;

// name upper-cased, without blanks, '-' and '_'.
std::string squeezed(std::string_view name) {
  std::string s;
  for (char c : name) {
    if (c == ' ' || c == '\t' || c == '-' || c == '_') continue;
    s += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return s;
}

}  // namespace

const char* charset_name(Charset cs) {
  switch (cs) {
    case Charset::utf8: return "UTF-8";
    case Charset::ansel: return "ANSEL";
    case Charset::cp1252: return "Windows-1252";
    case Charset::cp437: return "code page 437";
    case Charset::cp850: return "code page 850";
    case Charset::macroman: return "Mac OS Roman";
    case Charset::ascii: return "ASCII";
    case Charset::utf16le:
    case Charset::utf16be: return "UTF-16";
  }
  return "";
}

std::optional<Charset> charset_named(std::string_view name, std::string_view vers) {
  struct Name {
    const char* name;
    Charset cs;
  };
  // UNICODE (UTF-16) in a file whose bytes are not UTF-16 is what several
  // programs write for UTF-8.
  static constexpr Name names[] = {
      {"UTF8", Charset::utf8},          {"UNICODE", Charset::utf8},
      {"UTF16", Charset::utf8},         {"ANSEL", Charset::ansel},
      {"ANSI", Charset::cp1252},        {"IBMWINDOWS", Charset::cp1252},
      {"WINDOWS", Charset::cp1252},     {"CP1252", Charset::cp1252},
      {"WINDOWS1252", Charset::cp1252}, {"ISO88591", Charset::cp1252},
      {"LATIN1", Charset::cp1252},      {"ISOLATIN1", Charset::cp1252},
      {"IBMPC", Charset::cp437},        {"IBMDOS", Charset::cp437},
      {"MSDOS", Charset::cp437},        {"CP437", Charset::cp437},
      {"IBM437", Charset::cp437},       {"CP850", Charset::cp850},
      {"IBM850", Charset::cp850},       {"MACINTOSH", Charset::macroman},
      {"MACROMAN", Charset::macroman},  {"ASCII", Charset::ascii},
      {"USASCII", Charset::ascii},
  };
  std::string n = squeezed(name);
  for (const Name& x : names) {
    if (n != x.name) continue;
    if (x.cs == Charset::cp437) {
      std::string v = squeezed(vers);
      if (v == "850" || v == "CP850" || v == "IBM850") return Charset::cp850;
    }
    return x.cs;
  }
  return std::nullopt;
}

CharsetChoice choose_charset(std::string_view head) {
  CharsetChoice c;
  auto byte = [&](std::size_t i) { return i < head.size() ? static_cast<unsigned char>(head[i]) : 256u; };
  if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    c.how = CharsetChoice::mark;
    c.skip = 3;
    return c;
  }
  // A GEDCOM file begins with a digit (or white space): in UTF-16 one of
  // its first two bytes is zero.
  const bool le_mark = byte(0) == 0xFF && byte(1) == 0xFE;
  const bool be_mark = byte(0) == 0xFE && byte(1) == 0xFF;
  if (le_mark || be_mark || (byte(0) && byte(0) < 256 && byte(1) == 0) ||
      (byte(0) == 0 && byte(1) && byte(1) < 256)) {
    c.how = CharsetChoice::mark;
    c.charset = le_mark || (!be_mark && byte(1) == 0) ? Charset::utf16le : Charset::utf16be;
    c.skip = le_mark || be_mark ? 2 : 0;
    return c;
  }

  // The header: its CHAR line, with the VERS line below it, and the
  // GEDCOM version.
  const bool cut = head.size() > HEADER_SPAN;
  head = head.substr(0, HEADER_SPAN);
  std::string vers, gedc_vers;
  int char_line = 0;
  bool in_head = false, in_char = false, in_gedc = false;
  char buf[LINEBUFLEN];
  int line = 1;
  for (std::size_t p = 0, next; p < head.size(); p = next, ++line) {
    std::size_t e = line_end(head, p, &next);
    if (cut && e == head.size()) break;  // the rest of this line is not in head
    std::string_view text = head.substr(p, e - p);
    if (text.size() >= sizeof buf || text.find('\0') != std::string_view::npos) continue;
    std::memcpy(buf, text.data(), text.size());
    buf[text.size()] = '\0';
    int lev;
    char *xref, *tag, *val;
    const char* msg;
    if (allwhite(buf) || buffer_to_line(buf, &lev, &xref, &tag, &val, &msg) != 1) continue;
    std::string_view t = tag;
    if (lev == 0) {
      if (in_head || t != "HEAD") break;
      in_head = true;
    } else if (!in_head) {
      break;
    } else if (lev == 1) {
      in_char = t == "CHAR";
      in_gedc = t == "GEDC";
      if (in_char && !char_line) {
        char_line = line;
        c.name = val;
      }
    } else if (lev == 2 && t == "VERS") {
      if (in_char && char_line && vers.empty()) vers = val;
      if (in_gedc && gedc_vers.empty()) gedc_vers = val;
    }
  }
  if (char_line) {
    c.line = char_line;
    if (std::optional<Charset> cs = charset_named(c.name, vers)) {
      c.how = CharsetChoice::declared;
      c.charset = *cs;
    } else {
      c.how = CharsetChoice::unknown;
    }
  }
  // GEDCOM 7 files are UTF-8 and have no CHAR line.
  if (c.how != CharsetChoice::declared && !gedc_vers.empty() && gedc_vers[0] == '7') {
    c.how = CharsetChoice::declared;
    c.charset = Charset::utf8;
  }
  return c;
}
