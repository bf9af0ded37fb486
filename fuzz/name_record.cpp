// Decodes arbitrary bytes as a name or reference index record: nothing
// outside the bytes may be read, and what was read must survive being
// written out and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gedlib/name_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NameRecord rec;
  rec.decode(std::string(reinterpret_cast<const char*>(data), size));
  NameRecord back;
  back.decode(rec.encode());
  if (back.count() != rec.count()) std::abort();
  for (int i = 0; i < rec.count(); ++i)
    if (back.text(i) != rec.text(i) || !same_rkey(back.key(i), rec.key(i))) std::abort();
  if (rec.count() > 0) {
    // A removed entry can be added again, unless a damaged record held it
    // twice; the count is then as before.
    RKEY key = rec.key(0);
    std::string text(rec.text(0));
    if (!rec.remove(key, text)) std::abort();
    bool twice = rec.find(key, text) >= 0;
    if (rec.add(key, text) == twice) std::abort();
    if (rec.count() != back.count() - (twice ? 1 : 0)) std::abort();
  }
  return 0;
}
