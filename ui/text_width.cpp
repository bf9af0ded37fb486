#include "ui/text_width.h"

#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

// One character of text: its byte length and its column width.
struct Glyph {
  std::size_t len;
  int width;
};

Glyph next_glyph(std::string_view text, std::size_t pos) {
  std::mbstate_t st{};
  wchar_t wc = 0;
  std::size_t n = std::mbrtowc(&wc, text.data() + pos, text.size() - pos, &st);
  if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0)
    return {1, 1};  // an invalid or cut byte, or a NUL: one column
  int w = ::wcwidth(wc);
  if (w < 0) w = 1;  // a control character
  return {n, w};
}

std::vector<Glyph> glyphs(std::string_view text) {
  std::vector<Glyph> out;
  for (std::size_t pos = 0; pos < text.size();) {
    Glyph g = next_glyph(text, pos);
    out.push_back(g);
    pos += g.len;
  }
  return out;
}

}  // namespace

int text_width(std::string_view text) {
  int w = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    Glyph g = next_glyph(text, pos);
    w += g.width;
    pos += g.len;
  }
  return w;
}

std::string cut_to_width(std::string_view text, int width) {
  if (width <= 0) return std::string();
  std::size_t pos = 0;
  int used = 0;
  while (pos < text.size()) {
    Glyph g = next_glyph(text, pos);
    if (used + g.width > width) break;
    used += g.width;
    pos += g.len;
  }
  return std::string(text.substr(0, pos));
}

std::string tail_to_width(std::string_view text, int width) {
  if (width <= 0) return std::string();
  std::vector<Glyph> gs = glyphs(text);
  std::size_t start = text.size();
  int used = 0;
  for (std::size_t i = gs.size(); i-- > 0;) {
    if (used + gs[i].width > width) break;
    used += gs[i].width;
    start -= gs[i].len;
  }
  // A combining mark left at the front has lost its base: drop it.
  while (start < text.size()) {
    Glyph g = next_glyph(text, start);
    if (g.width != 0) break;
    start += g.len;
  }
  return std::string(text.substr(start));
}

std::string visible_text(std::string_view text, bool keep_newlines) {
  // Most texts have no control character: they are returned as they are.
  bool any = false;
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f || c == 0xc2) any = true;
  if (!any) return std::string(text);
  const bool pictures = MB_CUR_MAX > 1;
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t pos = 0; pos < text.size();) {
    std::mbstate_t st{};
    wchar_t wc = 0;
    std::size_t n = std::mbrtowc(&wc, text.data() + pos, text.size() - pos, &st);
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
      out += text[pos++];  // not a character: shown as the terminal shows a byte
      continue;
    }
    if (n == 0) n = 1;  // a NUL byte
    if (!(wc == L'\0' || std::iswcntrl(static_cast<wint_t>(wc))) || (keep_newlines && wc == L'\n')) {
      out.append(text.substr(pos, n));
    } else if (wc == L'\t') {
      out += ' ';
    } else if (pictures && (wc < 0x20 || wc == 0x7f)) {
      // U+2400 + c, and U+2421 for DEL: three bytes in UTF-8.
      const unsigned cp = wc == 0x7f ? 0x2421 : 0x2400 + static_cast<unsigned>(wc);
      out += static_cast<char>(0xe0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
      out += '?';
    }
    pos += n;
  }
  return out;
}
