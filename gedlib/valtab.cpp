/*
 * Turns "key SEP value" text into string tables and cuts delimited values into lists. Text from a
 * file or a database record goes through one parser, which inserts each entry as soon as it is
 * read. Both global tables start null, and the loaders return false for a null table.
 */
#include "gedlib/valtab.h"

#include "btree/btree.h"
#include "gedlib/textfile.h"
#include "support/strings.h"

std::unique_ptr<StringTable> placabbvs;
std::unique_ptr<StringTable> useropts;

bool init_valtab_from_string(std::string_view str, StringTable* tab, char sep) {
  if (!tab) return false;
  const std::size_t n = str.size();
  std::size_t p = 0;
  for (;;) {
    while (p < n && iswhite(static_cast<unsigned char>(str[p]))) ++p;
    if (p == n) return true;

    const std::size_t kb = p;
    while (p < n && str[p] != sep && str[p] != '\n' && str[p] != '\0') ++p;
    // The key scan also stops at a newline, so a line lacking its separator fails instead of
    // borrowing one from the next line.
    if (p == n || str[p] != sep) return false;
    std::string key(str.substr(kb, p - kb));
    striptrail(key);
    ++p;  // the separator

    std::string value;
    // Later separators belong to the value: with ':' the line "a:b:c" gives key "a" and value
    // "b:c".
    while (p < n && str[p] != '\n') {
      char c = str[p];
      if (c == '\0') return false;
      if (c == '\\') {
        // A lone backslash ending the text is dropped, and the entry is still stored.
        if (++p == n) break;
        c = str[p];
        if (c == '\0') return false;
      }
      value.push_back(c);
      ++p;
    }
    tab->insert(key, std::move(value));
    if (p == n) return true;
    ++p;  // the newline
  }
}

bool init_valtab_from_file(const std::string& fname, StringTable* tab, char sep) {
  if (!tab) return false;
  std::string text;
  if (!read_text_file(fname, &text)) return true;
  return init_valtab_from_string(text, tab, sep);
}

bool init_valtab_from_rec(std::string_view key, StringTable* tab, char sep) {
  if (!tab) return false;
  std::string rec = retrieve_record(key);
  // An empty record is still a record: an emptied table is stored so.
  if (rec.empty()) return isrecord(BTR, str2rkey(key));
  return init_valtab_from_string(rec, tab, sep);
}

bool value_to_list(std::string_view str, List<std::string>* list, int* plen,
                   std::string_view dlm) {
  // Without this test an empty str would yield one empty part.
  if (str.empty() || !list) return false;
  list->clear();
  int count = each_value_part(str, dlm, [list](std::string_view part) { list->enqueue(std::string(part)); });
  if (plen) *plen = count;
  return true;
}

bool place_to_list(std::string_view place, List<std::string>* list, int* plen) {
  return value_to_list(place, list, plen, ",");
}

bool in_string(int chr, std::string_view str) {
  return chr != '\0' && str.find(static_cast<char>(chr)) != std::string_view::npos;
}
