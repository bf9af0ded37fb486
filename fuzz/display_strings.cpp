// Arbitrary records through the display strings and the import
// normalisation. The input builds a record tree directly (so values may be
// longer than any line read from text): byte 0 picks the root tag, byte 1
// the width asked for; the rest is cut at 0x01 bytes into lines, each
// line's first byte choosing its tag and level and the rest its value.
// Every text must keep within its bound, and a normalised record must
// keep all its lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gedlib/nav.h"
#include "gedlib/node.h"
#include "gedlib/valtab.h"
#include "support/session.h"
#include "support/user_port.h"

namespace {

struct QuietPort : StdioPort {
  void show_message(std::string_view) override {}
  void stdout_text(std::string_view) override {}
};

constexpr const char* roots[] = {"INDI", "FAM", "SOUR", "EVEN", "NOTE", "HEAD", "TRLR"};
constexpr const char* tags[] = {"NAME", "BIRT", "CHR",  "DEAT", "BURI", "MARR", "DATE", "PLAC",
                                "REFN", "FAMC", "FAMS", "HUSB", "WIFE", "CHIL", "SEX",  "NOTE"};

void check(bool ok) {
  if (!ok) std::abort();
}

int count_lines(NODE node) {
  int n = 0;
  traverse_nodes(node, [&](NODE) { return ++n, true; });
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QuietPort port;
  static bool ready = [] {
    set_user_port(&port);
    placabbvs = std::make_unique<StringTable>();
    placabbvs->insert("York", "NY");
    placabbvs->insert("", "empty");
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  NodePtr root(create_node("@I1@", roots[data[0] % 7], "", nullptr));
  const int len = data[1] % 200 - 10;
  // Where the next line of level 1, and of level 2 under the last one, goes.
  NODE* next1 = &root->n_child;
  NODE last1 = nullptr;
  NODE* next2 = nullptr;
  for (std::size_t p = 2; p < in.size();) {
    std::size_t e = in.find('\x01', p);
    if (e == std::string_view::npos) e = in.size();
    std::string_view line = in.substr(p, e - p);
    p = e + 1;
    if (line.empty()) continue;
    const unsigned char c = static_cast<unsigned char>(line[0]);
    if ((c & 0x80) && last1) {
      NODE node = create_node("", tags[c % 16], line.substr(1), last1);
      *next2 = node;
      next2 = &node->n_sibling;
    } else {
      NODE node = create_node("", tags[c % 16], line.substr(1), root.get());
      *next1 = node;
      next1 = &node->n_sibling;
      last1 = node;
      next2 = &node->n_child;
    }
  }

  keyflag = data[1] & 1;
  const std::size_t bound = static_cast<std::size_t>(len < 0 ? 0 : len);
  for (NODE line = root->n_child; line; line = line->n_sibling) {
    for (bool shrt : {false, true}) {
      if (auto t = event_to_string(line, nullptr, shrt)) check(t->size() <= 511);
      if (auto t = indi_to_event(root.get(), nullptr, line->n_tag, "b. ", len, shrt))
        check(t->size() <= bound);
      event_to_date(line, nullptr, shrt);
      event_to_plac(line, shrt);
    }
    shorten_date(line->n_val);
    shorten_plac(line->n_val);
    key_number(line->n_val);
  }
  check(indi_to_name(root.get(), nullptr, len).size() <= std::max<std::size_t>(bound, 7));
  check(indi_to_list_string(root.get(), root.get(), len).size() <= bound);
  check(indi_to_list_string(nullptr, root.get(), len).size() <= bound);
  key_of_record(root.get());

  const int before = count_lines(root.get());
  int type = -1;
  NODE out = node_to_node(root.get(), &type);
  check(type >= 0 && type <= 4);
  check(!out || out == root.get());
  check(count_lines(root.get()) == before);
  return 0;
}
