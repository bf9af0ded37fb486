#include "ui/utilities.h"

#include <string>

#include "btree/btree.h"
#include "gedlib/ask.h"
#include "gedlib/nav.h"
#include "gedlib/node.h"
#include "gedlib/translat.h"
#include "gedlib/xref.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/user_port.h"

namespace {

// The record store keeps keys of at most this many characters.
constexpr std::size_t MAX_KEY_LEN = 8;

const trantable* display_table() { return tran_tables[MINDS].get(); }

// The name of the person stored under key, read past the record cache;
// "" when there is no such person.
std::string stored_person_name(const std::string& key) {
  if (key.size() > MAX_KEY_LEN) return std::string();
  std::string rec = retrieve_record(key);
  if (rec.empty()) return std::string();
  NODE indi = string_to_node(std::move(rec));
  if (!indi) return std::string();
  std::string name = indi->n_tag == "INDI" ? indi_to_name(indi, display_table(), 60) : "";
  free_nodes(indi);
  return name;
}

}  // namespace

void show_database_stats() {
  mprintf(dbstat, btreepath.c_str(), num_indis(), num_fams(), num_sours(), num_evens(),
          num_othrs());
}

void key_util() {
  NODE indi = ask_for_indi(whokey, false, false);
  if (!indi) return;
  std::string key = rmvat(indi->n_xref);
  mprintf("%s - %s", key.c_str(), indi_to_name(indi, display_table(), 70).c_str());
}

void who_is_he_she() {
  std::string answer = ask_for_string(idkey, "enter key:");
  if (answer.empty()) return;
  std::string key = answer[0] == 'I' ? answer : "I" + answer;
  std::string name = stored_person_name(key);
  if (name.empty()) {
    mprintf(nokey, answer.c_str());
    return;
  }
  mprintf("%s - %s", answer.c_str(), name.c_str());
}
