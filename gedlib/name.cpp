#include "gedlib/name.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "gedlib/name_pieces.h"
#include "gedlib/translat.h"
#include "support/strings.h"

namespace {

constexpr std::string_view no_surname = "____";

// The character classes of support/strings.h, inline here because name
// searches and name sorting test every character of many names.
inline bool white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The Soundex digit of an upper-cased character, 0 for none.
char soundex_digit(char c) {
  switch (c) {
    case 'B': case 'F': case 'P': case 'V':
      return '1';
    case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z':
      return '2';
    case 'D': case 'T':
      return '3';
    case 'L':
      return '4';
    case 'M': case 'N':
      return '5';
    case 'R':
      return '6';
    default:
      return 0;
  }
}

// piecematch of a squeezed piece against a piece as it stands in a name
// (starting at a letter; other characters than letters passed over, the
// letters upper-cased).
bool abbreviates(std::string_view part, std::string_view raw) {
  if (part.empty() || up(raw[0]) != part[0]) return false;
  std::size_t j = 1;
  for (std::size_t i = 1; i < part.size(); ++i) {
    while (j < raw.size() && up(raw[j]) != part[i]) ++j;
    if (j == raw.size()) return false;
    ++j;
  }
  return true;
}

// The byte length of the first character of s (at least 1 for a non-empty
// s), with the combining marks that follow it: an initial that a terminal
// shows whole.
std::size_t first_char_len(std::string_view s) {
  const int32_t n = static_cast<int32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(s.data(), i, n, c);
  if (c < 0) return i > 0 ? static_cast<std::size_t>(i) : 1;
  while (i < n) {
    int32_t j = i;
    U8_NEXT(s.data(), j, n, c);
    if (c < 0 || !(U_GET_GC_MASK(c) & U_GC_M_MASK)) break;
    i = j;
  }
  return static_cast<std::size_t>(i);
}

// The parts joined by single spaces, leaving out the dropped ones.
std::string join_parts(const std::vector<std::string>& parts, const std::vector<bool>& dropped) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (dropped[i]) continue;
    if (!out.empty()) out += ' ';
    out += parts[i];
  }
  return out;
}

}  // namespace

std::string_view surname_view(std::string_view name) {
  std::size_t p = name.find('/');
  if (p == std::string_view::npos) return no_surname;
  ++p;
  while (p < name.size() && white(name[p])) ++p;
  if (p >= name.size() || !letter(name[p])) return no_surname;
  std::size_t e = name.find('/', p);
  return name.substr(p, e == std::string_view::npos ? std::string_view::npos : e - p);
}

std::string_view GivenPieces::next() {
  while (pos_ < name_.size()) {
    char c = name_[pos_];
    if (c == '/') {
      inside_ = !inside_;
      ++pos_;
    } else if (inside_ || white(c)) {
      ++pos_;
    } else {
      std::size_t s = pos_;
      while (pos_ < name_.size() && !white(name_[pos_]) && name_[pos_] != '/') ++pos_;
      return name_.substr(s, pos_ - s);
    }
  }
  return {};
}

std::string_view MatchPieces::next() {
  while (pos_ < name_.size() && !letter(name_[pos_])) ++pos_;
  std::size_t s = pos_;
  while (pos_ < name_.size() && !white(name_[pos_]) && name_[pos_] != '/') ++pos_;
  return name_.substr(s, pos_ - s);
}

std::vector<std::string> squeeze(std::string_view name) {
  std::vector<std::string> pieces;
  MatchPieces cursor(name);
  for (std::string_view raw = cursor.next(); !raw.empty(); raw = cursor.next()) {
    std::string piece;
    for (char c : raw)
      if (letter(c)) piece += up(c);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

bool squeezed_match(const std::vector<std::string>& partial, std::string_view complete) {
  MatchPieces cursor(complete);
  for (const std::string& part : partial) {
    std::string_view raw;
    do {
      raw = cursor.next();
      if (raw.empty()) return false;
    } while (!abbreviates(part, raw));
  }
  return true;
}

std::string getsurname(std::string_view name) { return std::string(surname_view(name)); }

char getfinitial(std::string_view name) {
  std::size_t p = 0;
  for (;;) {
    while (p < name.size() && white(name[p])) ++p;
    if (p >= name.size()) return '$';
    if (letter(name[p])) return up(name[p]);
    if (name[p] != '/') return '$';
    std::size_t e = name.find('/', p + 1);
    if (e == std::string_view::npos) return '$';
    p = e + 1;
  }
}

std::string soundex(std::string_view surname) {
  if (surname.empty() || surname.size() > MAXLINELEN || surname == no_surname) return "Z999";
  std::string code(1, up(surname[0]));
  char last = 0;
  for (std::size_t i = 1; i < surname.size() && code.size() < 4; ++i) {
    char d = soundex_digit(up(surname[i]));
    if (!d) {
      last = 0;
    } else if (d != last) {
      code += d;
      last = d;
    }
  }
  code.resize(4, '0');
  return code;
}

RKEY name2rkey(std::string_view name) {
  RKEY key;
  key.r_rkey[0] = ' ';
  key.r_rkey[1] = ' ';
  key.r_rkey[2] = 'N';
  key.r_rkey[3] = getfinitial(name);
  std::memcpy(key.r_rkey + 4, soundex(surname_view(name)).data(), 4);
  return key;
}

std::string givens(std::string_view name) {
  std::string out;
  GivenPieces cursor(name);
  for (std::string_view piece = cursor.next(); !piece.empty(); piece = cursor.next()) {
    if (!out.empty()) out += ' ';
    out += piece;
  }
  return out;
}

namespace {

// upsurname and name_string, on a name of the caller's.
void upsurname_in_place(std::string& out) {
  std::size_t p = out.find('/');
  if (p == std::string::npos) return;
  // Every letter is raised, not only a to z; a letter whose capital takes
  // another number of bytes in UTF-8 (dotless i, long s) stays as it is,
  // so that the name keeps its length. A '/' is never part of a longer
  // character, so the surname ends where it did.
  const int32_t n = static_cast<int32_t>(std::min<std::size_t>(out.size(), INT32_MAX));
  for (int32_t i = static_cast<int32_t>(p) + 1; i < n && out[static_cast<std::size_t>(i)] != '/';) {
    const char b = out[static_cast<std::size_t>(i)];
    if (static_cast<unsigned char>(b) < 0x80) {
      out[static_cast<std::size_t>(i++)] = up(b);
      continue;
    }
    int32_t next = i;
    UChar32 c;
    U8_NEXT(out.data(), next, n, c);
    if (c >= 0) {
      UChar32 upper = u_toupper(c);
      if (upper != c && U8_LENGTH(upper) == next - i) {
        int32_t at = i;
        U8_APPEND_UNSAFE(out.data(), at, upper);
      }
    }
    i = next;
  }
}

void name_string_in_place(std::string& name) {
  name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
  striptrail(name);
}

}  // namespace

std::string upsurname(std::string_view name) {
  std::string out(name);
  upsurname_in_place(out);
  return out;
}

std::string name_string(std::string_view name) {
  std::string out(name);
  name_string_in_place(out);
  return out;
}

std::string name_surfirst(std::string_view name) {
  std::string out(surname_view(name));
  out += ", ";
  out += givens(name);
  return out;
}

std::vector<std::string> name_parts(std::string_view name) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < name.size()) {
    char c = name[i];
    if (white(c)) {
      ++i;
    } else if (c == '/') {
      std::size_t e = name.find('/', i + 1);
      std::size_t end = e == std::string_view::npos ? name.size() : e + 1;
      parts.emplace_back(name.substr(i, end - i));
      i = end;
    } else {
      std::size_t s = i;
      while (i < name.size() && !white(name[i]) && name[i] != '/') ++i;
      parts.emplace_back(name.substr(s, i - s));
    }
  }
  return parts;
}

namespace {

// True when name is already as trim_name joins it: its parts (as name_parts
// splits them) one blank apart, nothing before or after.
bool joined_form(std::string_view name) {
  std::size_t i = 0;
  while (i < name.size()) {
    if (i > 0) {
      if (name[i] != ' ') return false;
      ++i;
    }
    if (i >= name.size() || white(name[i])) return false;
    if (name[i] == '/') {
      std::size_t e = name.find('/', i + 1);
      i = e == std::string_view::npos ? name.size() : e + 1;
    } else {
      while (i < name.size() && !white(name[i]) && name[i] != '/') ++i;
    }
  }
  return true;
}

}  // namespace

namespace {

// The common case of trim_name: a name that fits, written as it would be
// joined, stays as it is.
bool fits_as_joined(std::string_view name, int len) {
  return static_cast<long long>(name.size()) <= static_cast<long long>(len) + 2 && joined_form(name);
}

}  // namespace

std::string trim_name(std::string_view name, int len) {
  if (fits_as_joined(name, len)) return std::string(name);
  std::vector<std::string> parts = name_parts(name);
  std::vector<bool> dropped(parts.size(), false);
  // The joined length is kept up to date as parts are cut or dropped, so a
  // long name is shortened in linear time.
  long long joined = parts.empty() ? 0 : static_cast<long long>(parts.size()) - 1;
  for (const std::string& p : parts) joined += static_cast<long long>(p.size());
  const long long limit = static_cast<long long>(len) + 2;
  if (joined <= limit) return join_parts(parts, dropped);

  const int n = static_cast<int>(parts.size());
  // Without a surname part every part counts as a given name.
  int sind = n;
  for (int i = n - 1; i >= 0; --i)
    if (parts[static_cast<std::size_t>(i)][0] == '/') {
      sind = i;
      break;
    }
  for (int i = sind - 1; i >= 0; --i) {
    // The initial is the part's first character, all its bytes.
    std::string& p = parts[static_cast<std::size_t>(i)];
    const std::size_t initial = first_char_len(p);
    joined -= static_cast<long long>(p.size() - initial);
    p.resize(initial);
    if (joined <= limit) return join_parts(parts, dropped);
  }
  auto drop = [&](int i) {
    dropped[static_cast<std::size_t>(i)] = true;
    joined -= static_cast<long long>(parts[static_cast<std::size_t>(i)].size()) + 1;
    return joined <= limit;
  };
  for (int i = sind - 1; i >= 1; --i)
    if (drop(i)) return join_parts(parts, dropped);
  for (int i = n - 1; i > sind; --i)
    if (drop(i)) return join_parts(parts, dropped);
  return join_parts(parts, dropped);
}

std::optional<std::string> manip_name(std::string_view name, const trantable* tt, bool caps,
                                      bool reg, int len) {
  if (name.empty()) return std::nullopt;
  std::string s = translate_string(tt, name, MAXLINELEN + 1);
  if (caps) upsurname_in_place(s);
  // The surname-first form is one character longer (", " for two slashes).
  const int trim_len = reg ? len : (len == INT_MIN ? len : len - 1);
  if (!fits_as_joined(s, trim_len)) s = trim_name(s, trim_len);
  if (reg)
    name_string_in_place(s);
  else
    s = name_surfirst(s);
  // Cut at most len bytes, backing up to the start of a character.
  const int cut = std::clamp(len, 0, static_cast<int>(MAXLINELEN));
  s.resize(utf8_prefix_len(s, static_cast<std::size_t>(cut)));
  return s;
}

int namecmp(std::string_view name1, std::string_view name2) {
  if (name1 == name2) return 0;  // common among search results
  if (int r = surname_view(name1).compare(surname_view(name2))) return r;
  if (int r = getfinitial(name1) - getfinitial(name2)) return r;
  GivenPieces g1(name1), g2(name2);
  for (;;) {
    std::string_view p1 = g1.next(), p2 = g2.next();
    if (p1.empty() || p2.empty()) return p1.empty() ? (p2.empty() ? 0 : -1) : 1;
    if (int r = p1.compare(p2)) return r;
  }
}

bool piecematch(std::string_view part, std::string_view comp) {
  if (part.empty() || comp.empty() || part[0] != comp[0]) return false;
  std::size_t j = 1;
  for (std::size_t i = 1; i < part.size(); ++i) {
    while (j < comp.size() && comp[j] != part[i]) ++j;
    if (j == comp.size()) return false;
    ++j;
  }
  return true;
}

bool exactmatch(std::string_view partial, std::string_view complete) {
  if (partial.size() > MAXLINELEN || complete.size() > MAXLINELEN) return false;
  return squeezed_match(squeeze(partial), complete);
}

bool name_to_list(std::string_view name, List<std::string>* list, int* plen, int* psind) {
  if (name.empty() || !list) return false;
  list->clear();
  int sind = 0;
  int n = 0;
  for (std::string& part : name_parts(name)) {
    ++n;
    if (part[0] == '/') {
      part.erase(0, 1);
      if (!part.empty() && part.back() == '/') part.pop_back();
      sind = n;
    }
    list->enqueue(std::move(part));
  }
  if (plen) *plen = n;
  if (psind) *psind = sind;
  return true;
}
