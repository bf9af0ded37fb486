// Decodes arbitrary bytes as a GEDCOM file in each character set: never a
// crash, the text given out is always valid UTF-8 with the input's lines,
// and the warnings name those lines in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gedcom/charset.h"
#include "gedcom/decode.h"
#include "gedcom/line_ends.h"

namespace {

int lines_of(std::string_view text) {
  int n = 0;
  for (std::size_t p = 0, next; p < text.size(); p = next, ++n) line_end(text, p, &next);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  choose_charset(text);
  for (Charset cs : {Charset::utf8, Charset::ansel, Charset::cp1252, Charset::cp437, Charset::cp850,
                     Charset::macroman, Charset::ascii, Charset::utf16le, Charset::utf16be}) {
    std::string out;
    std::vector<FileNote> notes;
    if (!decode_text(text, cs, &out, &notes)) continue;
    if (!valid_utf8(out)) std::abort();
    const bool bytes = cs != Charset::utf16le && cs != Charset::utf16be;
    const int lines = lines_of(out);
    if (bytes && lines != lines_of(text)) std::abort();
    int last = 0;
    for (const FileNote& n : notes) {
      if (n.line < last || n.line < 1 || n.line > lines + 1) std::abort();
      last = n.line;
    }
  }
  return 0;
}
