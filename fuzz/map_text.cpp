// Map text of any bytes: parsing must report or accept it, never crash,
// and translating through the table it gives must keep its bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gedlib/translat.h"
#include "support/user_port.h"

namespace {

class QuietPort : public StdioPort {
 public:
  int shown = 0;
  void show_message(std::string_view) override { ++shown; }
  void stdout_text(std::string_view) override { ++shown; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QuietPort port;
  set_user_port(&port);
  port.shown = 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  bool err = false;
  std::unique_ptr<trantable> tt = init_map_from_str(text, MINDS, &err);
  // An error gives no table and exactly one message; success none.
  if (err && tt) __builtin_trap();
  if (port.shown != (err ? 1 : 0)) __builtin_trap();

  // The text itself as input, through the table it defined.
  for (std::size_t max : {0u, 1u, 2u, 5u, 64u, 514u}) {
    std::string out = translate_string(tt.get(), text, max);
    if (out.size() > (max ? max - 1 : 0)) __builtin_trap();
    std::vector<char> buf(max);  // exactly max bytes: any overrun is caught
    std::string in(text);        // zero-terminated copy for the buffer form
    translate_string(tt.get(), in.c_str(), buf.data(), max);
    if (max && std::string_view(buf.data()) != std::string_view(out).substr(0, std::string_view(out).find('\0')))
      __builtin_trap();
  }
  return 0;
}
