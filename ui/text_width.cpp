#include "ui/text_width.h"

#include <cwchar>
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
