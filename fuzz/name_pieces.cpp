// Feeds arbitrary bytes to the name routines: every one must accept any
// text, and a few relations between them must hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gedlib/name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // Read as signed, the first byte gives lengths from -128 to 127, so 0xFF asks for -1.
  const int len = static_cast<int>(static_cast<std::int8_t>(data[0]));
  std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t cut = all.find('|');
  std::string_view a = all.substr(0, cut);
  // Without a '|' both names are the whole text; "x|y|z" gives "x" and "y|z".
  std::string_view b = cut == std::string_view::npos ? all : all.substr(cut + 1);

  if (soundex(getsurname(a)).size() != 4) std::abort();
  (void)name2rkey(a);
  (void)givens(a);
  (void)upsurname(a);
  (void)name_string(a);
  (void)name_surfirst(a);
  (void)trim_name(a, len);
  for (bool caps : {false, true})
    for (bool reg : {false, true}) {
      auto m = manip_name(a, nullptr, caps, reg, len);
      // A negative len counts as 0 here; cast directly it would become a huge bound that no result
      // could exceed.
      if (m && m->size() > static_cast<std::size_t>(len < 0 ? 0 : len)) std::abort();
    }
  int ab = namecmp(a, b);
  int ba = namecmp(b, a);
  // Only signs must mirror, not sizes: 3 and -1 pass, 1 and 1 abort.
  if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) std::abort();
  if (!a.empty() && a.size() <= 512 && !exactmatch(a, a)) std::abort();
  (void)exactmatch(a, b);
  List<std::string> list;
  int n = 0, sind = 0;
  // The counts are compared only after success, and sind may equal n.
  if (name_to_list(a, &list, &n, &sind) && (n != list.length() || sind > n)) std::abort();
  return 0;
}
