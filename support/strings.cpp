/*
 * Classifies ASCII characters, copies and trims strings, resolves file names, formats printf text
 * and measures UTF-8. No function keeps state between calls; striptrail and append_utf8 change the
 * caller's string in place. fopenpath relies on filepath for the name it opens, strprintf hands
 * its arguments to vstrprintf, and valid_utf8 leaves to utf8_char_len whatever its quick tests do
 * not settle.
 */
#include "support/strings.h"

#include <pwd.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>

// A tab gives ' ', '7' gives '0' and '_' gives itself, so callers test for a class by comparing
// with ' ', '0' or 'a'.
int chartype(int c) {
  if (iswhite(c)) return ' ';
  if (c >= '0' && c <= '9') return '0';
  if (isletter(c)) return 'a';
  return c;
}

// Digits only: a sign or a blank makes it false, and true says nothing about whether the number
// fits an int.
bool isnumeric(const char* str) {
  if (!str) return false;
  for (; *str; ++str)
    if (!isdigit_ascii(static_cast<unsigned char>(*str))) return false;
  return true;
}

std::string strconcat(std::string_view s1, std::string_view s2) {
  std::string r;
  r.reserve(s1.size() + s2.size());
  r.append(s1);
  r.append(s2);
  return r;
}

std::string lower(std::string_view str) {
  // The cut counts bytes. Bytes from 0x80 up pass through unchanged, as only A-Z are mapped.
  std::string r(str.substr(0, MAXLINELEN));
  for (auto& c : r) c = static_cast<char>(kl_tolower(static_cast<unsigned char>(c)));
  return r;
}

std::string upper(std::string_view str) {
  std::string r(str.substr(0, MAXLINELEN));
  for (auto& c : r) c = static_cast<char>(kl_toupper(static_cast<unsigned char>(c)));
  return r;
}

std::string capitalize(std::string_view str) {
  // Everything after the first letter ends up in lower case: "McKAY" becomes "Mckay". The 512-byte
  // cut of lower applies here too.
  std::string r = lower(str);
  if (!r.empty()) r[0] = static_cast<char>(kl_toupper(static_cast<unsigned char>(r[0])));
  return r;
}

std::optional<std::string> trim(std::string_view str, int len) {
  // The length of str is tested before len is looked at, so 600 bytes with len 10 still give
  // nullopt.
  if (str.size() > MAXLINELEN) return std::nullopt;
  // Must come before the cast to size_t below, which would turn a negative len into a huge one.
  if (len < 0) len = 0;
  if (len > static_cast<int>(MAXLINELEN)) len = MAXLINELEN;
  return std::string(str.substr(0, static_cast<std::size_t>(len)));
}

void striptrail(std::string& s) {
  while (!s.empty() && iswhite(static_cast<unsigned char>(s.back()))) s.pop_back();
}

bool allwhite(std::string_view s) {
  for (char c : s)
    if (!iswhite(static_cast<unsigned char>(c))) return false;
  return true;
}

std::optional<std::string> filepath(std::string_view name, std::string_view /*mode*/,
                                    std::string_view path) {
  if (name.empty()) return std::nullopt;
  // A leading '.' covers "./x" and "../x", but also a plain name such as ".x", which is then never
  // searched for.
  if (path.empty() || name[0] == '/' || name[0] == '.') return std::string(name);
  // The whole search path is not bounded (a path of several long
  // directories is usual); each candidate is a string of its own.
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find(':', pos);
    if (end == std::string_view::npos) end = path.size();
    // With the path "/a:/b::/c" the directories /a and /b are tried, but never /c.
    if (end == pos) break;  // an empty component ends the search
    std::string cand(path.substr(pos, end - pos));
    cand += '/';
    cand += name;
    struct stat st;
    // Only existence is tested: a directory or an unreadable file of that name also ends the
    // search.
    if (::stat(cand.c_str(), &st) == 0) return cand;
    pos = end + 1;
  }
  return std::string(name);
}

FilePtr fopenpath(std::string_view name, const char* mode, std::string_view path,
                  std::string* pfound) {
  auto p = filepath(name, mode, path);
  if (!p) return nullptr;
  // Set before the open is tried, so it holds the name even when fopen fails; an empty name leaves
  // it untouched.
  if (pfound) *pfound = *p;
  return FilePtr(std::fopen(p->c_str(), mode));
}

std::optional<std::string> lastpathname(std::string_view path) {
  if (path.empty()) return std::nullopt;
  // "/a/b/" becomes "/a/b" and gives "b". Only one slash is dropped, so "a//" gives an empty
  // string, not nullopt.
  if (path.back() == '/') path.remove_suffix(1);
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(path.substr(slash + 1));
}

std::string vstrprintf(const char* fmt, std::va_list ap) {
  std::va_list ap2;
  // The first vsnprintf uses up ap, so a second pass over the arguments needs a copy taken
  // beforehand.
  va_copy(ap2, ap);
  char buf[512];
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  std::string r;
  if (n < 0) {
    va_end(ap2);
    return r;
  }
  // n leaves out the closing null: 511 characters fit in buf, while 512 need the second pass.
  if (static_cast<std::size_t>(n) < sizeof buf) {
    r.assign(buf, static_cast<std::size_t>(n));
  } else {
    r.resize(static_cast<std::size_t>(n));
    // The extra byte is the string's own terminator, where vsnprintf writes its null.
    std::vsnprintf(r.data(), r.size() + 1, fmt, ap2);
  }
  va_end(ap2);
  return r;
}

std::string strprintf(const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  std::string r = vstrprintf(fmt, ap);
  va_end(ap);
  return r;
}

std::size_t utf8_prefix_len(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  // The test above guarantees that text[n] exists. For the bytes 61 C3 A9 and a limit of 2,
  // text[2] is a continuation byte, so n drops to 1 and the whole two-byte character is left out.
  std::size_t n = max_bytes;
  // Step back over the continuation bytes of the cut character (at most
  // three: a longer run is not UTF-8, and is cut as bytes).
  for (int i = 0; i < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80; ++i) --n;
  if ((static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) return max_bytes;
  return n;
}

std::string expand_home(std::string_view name) {
  // A lone "~" and "~user/x" do not match and are returned unchanged.
  if (name.substr(0, 2) != "~/") return std::string(name);
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || !*home) return std::string(name);
  std::string out = home;
  // The rest of name brings its own slash: "/home/u/" and "~/x" give "/home/u/x".
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  out += name.substr(1);
  return out;
}

std::string with_reason(std::string_view text, int err) {
  std::string out(text);
  const bool stop = !out.empty() && out.back() == '.';
  if (stop) out.pop_back();
  out += " (";
  out += std::strerror(err);
  out += ')';
  if (stop) out += '.';
  return out;
}

// Each branch puts the high bits in the lead byte and six bits in each byte after it: U+00E9
// becomes C3 A9. The value is not checked, so callers must pass a valid code point.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The length of the valid UTF-8 character at p (before e), 0 when none
// begins there.
std::size_t utf8_char_len(const unsigned char* p, const unsigned char* e) {
  // Read without a bounds check: p must be before e.
  unsigned c = p[0];
  if (c < 0x80) return 1;
  auto cont = [&](std::size_t i) { return p + i < e && (p[i] & 0xC0) == 0x80; };
  // C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes, so all of
  // these fall through to 0.
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;   // overlong
    if (c == 0xED && p[1] >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (c == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* e = p + text.size();
  while (p < e) {
    // Skips ASCII eight bytes at a time; memcpy allows p to be unaligned.
    if (e - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      std::uint64_t high = w & 0x8080808080808080ULL;
      if (!high) {
        p += 8;
        continue;
      }
      // The lowest set bit lies in the first non-ASCII byte in memory. If that is the third byte,
      // the bit is 23, and 23 / 8 moves p on by 2. On other byte orders p stays and the tests
      // below advance it.
      if constexpr (std::endian::native == std::endian::little) p += std::countr_zero(high) / 8;
    }
    if (*p < 0x80) {
      ++p;
    } else if (*p >= 0xC2 && *p <= 0xDF && e - p >= 2 && (p[1] & 0xC0) == 0x80) {
      p += 2;  // the most common case, a letter of the Latin supplements
    } else if (std::size_t k = utf8_char_len(p, e)) {
      p += k;
    } else {
      return false;
    }
  }
  return true;
}
