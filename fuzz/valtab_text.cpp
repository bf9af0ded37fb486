// Value-table text of any bytes: parsing must accept or refuse it, never
// crash; what it keeps must follow the entry rules; and splitting the same
// text into a list must give one part more than it has delimiters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gedlib/valtab.h"
#include "support/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  for (char sep : {':', '='}) {
    StringTable tab;
    init_valtab_from_string(text, &tab, sep);
    tab.traverse([&](const std::string& key, const std::string&) {
      if (key.find('\n') != std::string::npos || key.find(sep) != std::string::npos)
        __builtin_trap();
      if (!key.empty() && (iswhite(static_cast<unsigned char>(key.back())) ||
                           iswhite(static_cast<unsigned char>(key.front()))))
        __builtin_trap();
    });
  }

  List<std::string> list;
  int len = 0;
  const std::string_view dlm = ",;";
  if (value_to_list(text, &list, &len, dlm)) {
    auto cuts = std::count_if(text.begin(), text.end(),
                              [&](char c) { return dlm.find(c) != std::string_view::npos; });
    if (len != cuts + 1 || list.length() != len) __builtin_trap();
  } else if (!text.empty()) {
    __builtin_trap();
  }
  return 0;
}
