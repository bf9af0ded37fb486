// Cutting arbitrary bytes to a width: the cut is a prefix (or suffix) of
// the text, fits the width, and never ends inside a UTF-8 character.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/strings.h"
#include "ui/text_width.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool init = (std::setlocale(LC_ALL, "C.UTF-8"), true);
  (void)init;
  if (size < 1) return 0;
  int width = data[0] % 90;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string head = cut_to_width(text, width);
  if (text.compare(0, head.size(), head) != 0) std::abort();
  if (text_width(head) > width) std::abort();

  std::string tail = tail_to_width(text, width);
  if (tail.size() > text.size() || text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
    std::abort();
  if (text_width(tail) > width) std::abort();

  std::size_t n = utf8_prefix_len(text, width);
  if (n > text.size() || n > static_cast<std::size_t>(width)) std::abort();
  if (n < text.size() && n + 3 < static_cast<std::size_t>(width)) std::abort();
  return 0;
}
