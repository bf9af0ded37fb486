/*
 * Follows link lines from one record's tree to another, builds short texts from event and name
 * lines, and reorders the lines of imported records. A step along a link finds the first line with
 * a tag, strips the key from its value and looks the record up; a null at any point passes
 * through, so steps can be chained. Event texts are shortened first and translated afterwards,
 * while single dates are translated first. The list descriptions combine these texts with the
 * shared display table, abbreviation table and key flag. Import normalisation works on the given
 * tree alone and looks no records up.
 */
#include "gedlib/nav.h"

#include <algorithm>

#include "gedlib/cache.h"
#include "gedlib/name.h"
#include "gedlib/translat.h"
#include "gedlib/valtab.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {

// Display texts are translated as into a buffer of this many characters,
// the terminating zero included.
constexpr std::size_t display_bound = 512;

// Searches only the direct children of node, not deeper levels.
NODE first_line(NODE node, std::string_view tag) {
  return node ? find_tag(node->n_child, tag) : nullptr;
}

// The value of the first line with tag under node; nullopt when there is
// no such line or it has no value.
std::optional<std::string_view> first_value(NODE node, std::string_view tag) {
  // Only the first line with the tag counts: an empty NAME line followed by a filled one still
  // gives nullopt.
  NODE line = first_line(node, tag);
  if (!line || line->n_val.empty()) return std::nullopt;
  return std::string_view(line->n_val);
}

// A missing line ends here as null, so no lookup is made for it.
NODE linked_indi(NODE line) { return line ? key_to_indi(link_key(line)) : nullptr; }
NODE linked_fam(NODE line) { return line ? key_to_fam(link_key(line)) : nullptr; }

// Cuts s to at most len bytes, never inside a UTF-8 character.
void cut(std::string& s, int len) {
  // A negative len becomes 0; cast directly, it would turn into a huge size and nothing would be
  // cut.
  const std::size_t n = static_cast<std::size_t>(std::max(len, 0));
  if (s.size() > n) s.resize(utf8_prefix_len(s, n));
}

// The neighbour (step -1 before, +1 after) of the person among the CHIL
// lines of its family of birth.
NODE sibling_of(NODE indi, int step) {
  NODE fam = indi_to_famc(indi);
  if (!fam) return nullptr;
  NODE prev = nullptr;
  for (NODE line = fam->n_child; line; line = line->n_sibling) {
    if (line->n_tag != "CHIL") continue;
    // Both sides still carry their '@' signs, so they compare without stripping.
    if (line->n_val == indi->n_xref) {
      // For the first child prev is still null, which linked_indi passes on as null.
      if (step < 0) return linked_indi(prev);
      for (NODE next = line->n_sibling; next; next = next->n_sibling)
        if (next->n_tag == "CHIL") return linked_indi(next);
      return nullptr;
    }
    prev = line;
  }
  return nullptr;
}

// Makes lines, in this order, the children of root.
void relink(NODE root, const std::vector<NODE>& lines) {
  // link points at the slot to fill next, first the root's child pointer and then each line's
  // sibling pointer. The last slot must be set to null: a line moved to the end may still point at
  // one now before it, which would make the chain a loop.
  NODE* link = &root->n_child;
  for (NODE line : lines) {
    *link = line;
    link = &line->n_sibling;
  }
  *link = nullptr;
}

// A person's lines as its first NAME line, the rest in record order, its
// FAMC lines, its FAMS lines; false when it has no NAME line.
bool normalise_indi(NODE indi) {
  NODE name = nullptr;
  std::vector<NODE> body, famc, fams;
  // Every line is sorted into a list before any link changes, because this loop walks the same
  // sibling links that relink rewrites. A second NAME line goes into body and keeps its place
  // there.
  for (NODE line = indi->n_child; line; line = line->n_sibling) {
    if (line->n_tag == "NAME" && !name)
      name = line;
    else if (line->n_tag == "FAMC")
      famc.push_back(line);
    else if (line->n_tag == "FAMS")
      fams.push_back(line);
    else
      body.push_back(line);
  }
  // Refused before relinking, so the record's lines stay as they were.
  if (!name) return false;
  std::vector<NODE> order{name};
  order.insert(order.end(), body.begin(), body.end());
  order.insert(order.end(), famc.begin(), famc.end());
  order.insert(order.end(), fams.begin(), fams.end());
  relink(indi, order);
  return true;
}

// A family's lines as its first HUSB line, its first WIFE line, the rest in
// record order, its CHIL lines; false when it links no person at all.
bool normalise_fam(NODE fam) {
  NODE husb = nullptr, wife = nullptr;
  std::vector<NODE> rest, chil;
  for (NODE line = fam->n_child; line; line = line->n_sibling) {
    if (line->n_tag == "HUSB" && !husb)
      husb = line;
    else if (line->n_tag == "WIFE" && !wife)
      wife = line;
    else if (line->n_tag == "CHIL")
      chil.push_back(line);
    else
      rest.push_back(line);
  }
  // One link of any of the three kinds is enough; a family with only children is kept.
  if (!husb && !wife && chil.empty()) return false;
  std::vector<NODE> order;
  if (husb) order.push_back(husb);
  if (wife) order.push_back(wife);
  order.insert(order.end(), rest.begin(), rest.end());
  order.insert(order.end(), chil.begin(), chil.end());
  relink(fam, order);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------
// Following links

NODE indi_to_famc(NODE indi) { return linked_fam(first_line(indi, "FAMC")); }
NODE fam_to_husb(NODE fam) { return linked_indi(first_line(fam, "HUSB")); }
NODE fam_to_wife(NODE fam) { return linked_indi(first_line(fam, "WIFE")); }
NODE fam_to_first_chil(NODE fam) { return linked_indi(first_line(fam, "CHIL")); }

NODE fam_to_last_chil(NODE fam) {
  NODE last = nullptr;
  // Other lines may stand between CHIL lines, so the scan runs to the end of the chain and tests
  // each tag.
  for (NODE line = first_line(fam, "CHIL"); line; line = line->n_sibling)
    if (line->n_tag == "CHIL") last = line;
  return linked_indi(last);
}

NODE indi_to_fath(NODE indi) { return fam_to_husb(indi_to_famc(indi)); }
NODE indi_to_moth(NODE indi) { return fam_to_wife(indi_to_famc(indi)); }
NODE indi_to_prev_sib(NODE indi) { return indi ? sibling_of(indi, -1) : nullptr; }
NODE indi_to_next_sib(NODE indi) { return indi ? sibling_of(indi, +1) : nullptr; }

std::string_view spouse_tag(NODE fam, int sex, std::string_view xref) {
  switch (sex) {
    case 1: return "WIFE";
    case 2: return "HUSB";
    // With xref "@I5@", a first HUSB line of "@I5@" gives "WIFE"; any other value, or no HUSB
    // line, gives "HUSB".
    default: {
      NODE husb = first_line(fam, "HUSB");
      return husb && husb->n_val == xref ? "WIFE" : "HUSB";
    }
  }
}

std::string_view spouse_tag(NODE fam, NODE indi) {
  // A missing SEX line gives code 3 and so takes the default case above. indi must not be null
  // here, since its n_xref is read.
  return spouse_tag(fam, val_to_sex(first_line(indi, "SEX")), indi->n_xref);
}

NODE fam_to_spouse_line(NODE fam, NODE indi) {
  if (!fam || !indi) return nullptr;
  return first_line(fam, spouse_tag(fam, indi));
}

// Drops the first and last characters whatever they are; a value shorter than two characters gives
// "". line must not be null.
std::string link_key(NODE line) { return rmvat(line->n_val); }

std::vector<std::string> link_keys(NODE node, std::string_view tag) {
  std::vector<std::string> keys;
  for (NODE line = first_line(node, tag); line; line = line->n_sibling)
    if (line->n_tag == tag) keys.push_back(link_key(line));
  return keys;
}

std::string first_link_key(NODE node, std::string_view tag) {
  NODE line = first_line(node, tag);
  return line ? link_key(line) : std::string();
}

int key_number(std::string_view key) {
  int num = 0;
  // Starts at 1 to pass over the type letter. A digit is taken only while num is below 100000000,
  // so the largest result is 99999999 * 10 + 9 = 999999999, which fits in 32 bits.
  for (std::size_t i = 1; i < key.size() && isdigit_ascii(static_cast<unsigned char>(key[i])); ++i)
    if (num < 100000000) num = num * 10 + (key[i] - '0');
  return num;
}

std::string key_of_record(NODE node) {
  ASSERT(node);
  if (auto refn = first_value(node, "REFN")) return std::string(*refn);
  return rmvat(node->n_xref);
}

// ---------------------------------------------------------------------
// Names and events

std::string indi_to_name(NODE indi, const trantable* tt, int len) {
  auto name = first_value(indi, "NAME");
  if (!name) return "NO NAME";
  return manip_name(*name, tt, true, true, len).value_or("NO NAME");
}

std::optional<std::string> event_to_string(NODE event, const trantable* tt, bool shrt) {
  if (!event) return std::nullopt;
  std::optional<std::string> date, plac;
  if (auto d = first_value(event, "DATE")) date = std::string(*d);
  if (auto p = first_value(event, "PLAC")) plac = std::string(*p);
  if (!date && !plac) return std::nullopt;
  if (shrt) {
    // A date without a year becomes nullopt here, so the test for having neither part is repeated
    // below. "12 MAY 1850" with "Boston, Suffolk, MA" gives "1850, MA" when no abbreviation
    // applies.
    if (date) date = shorten_date(*date);
    if (plac) plac = shorten_plac(*plac);
    if (!date && !plac) return std::nullopt;
  }
  std::string text = date && plac ? *date + ", " + *plac : date ? *date : *plac;
  return translate_string(tt, text, display_bound);
}

std::optional<std::string> indi_to_event(NODE node, const trantable* tt, std::string_view tag,
                                         std::string_view head, int len, bool shrt) {
  auto event = event_to_string(first_line(node, tag), tt, shrt);
  if (!event) return std::nullopt;
  std::string text(head);
  text += *event;
  // A text already ending in a full stop gets no second one. The stop is added before the cut, so
  // a text that is too long loses it: "b. 1850, MA." cut to 10 becomes "b. 1850, M".
  if (text.empty() || text.back() != '.') text += '.';
  cut(text, len);
  return text;
}

std::optional<std::string> event_to_date(NODE event, const trantable* tt, bool shrt) {
  // Without a table there is nothing to translate, so the year is taken straight from the line's
  // value.
  if (!tt && shrt) {
    auto year = event_year(event);
    return year ? std::optional<std::string>(*year) : std::nullopt;
  }
  auto date = first_value(event, "DATE");
  if (!date) return std::nullopt;
  std::string text = translate_string(tt, *date, display_bound);
  // The year is sought in the translated text, so the table can affect which digits are found.
  // shorten_date returns a copy, which is needed because text is local.
  if (shrt) return shorten_date(text);
  return text;
}

std::optional<std::string_view> event_year(NODE event) {
  auto date = first_value(event, "DATE");
  if (!date) return std::nullopt;
  // As the date is shown: cut to the bound of a shown text.
  return year_of(date->substr(0, display_bound - 1));
}

std::optional<std::string> event_to_plac(NODE event, bool shrt) {
  auto plac = first_value(event, "PLAC");
  if (!plac) return std::nullopt;
  return shrt ? shorten_plac(*plac) : std::string(*plac);
}

std::optional<std::string> shorten_date(std::string_view date) {
  auto year = year_of(date);
  return year ? std::optional<std::string>(*year) : std::nullopt;
}

// The result points into date, so it is valid only as long as the caller's characters are. In "12
// MAY 1850" the run "12" is too short and is passed over, and "1850" is returned.
std::optional<std::string_view> year_of(std::string_view date) {
  if (date.size() <= 3) return std::nullopt;
  std::size_t i = 0;
  while (i < date.size()) {
    if (!isdigit_ascii(static_cast<unsigned char>(date[i]))) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < date.size() && isdigit_ascii(static_cast<unsigned char>(date[i]))) ++i;
    // The cap of 6 does not turn a long run into a year: the 8 digits of "18501225" count as 6,
    // and the whole run is skipped.
    const std::size_t kept = std::min<std::size_t>(i - start, 6);
    if (kept == 3 || kept == 4) return date.substr(start, kept);
  }
  return std::nullopt;
}

std::string shorten_plac(std::string_view plac) {
  const std::size_t comma = plac.rfind(',');
  // In "Boston, Suffolk, MA" the last comma is at 15, so start is 16 and moves to 17 past the
  // blank, leaving "MA". Without a comma the whole place is used.
  std::size_t start = comma == std::string_view::npos ? 0 : comma + 1;
  while (start < plac.size() && iswhite(static_cast<unsigned char>(plac[start]))) ++start;
  // "Boston, " has nothing after its comma and comes back whole, the comma and blank included.
  if (start == plac.size()) return std::string(plac);
  std::string_view last = plac.substr(start);
  // The abbreviation table may be absent; the last part is then returned as it stands.
  if (placabbvs)
    if (const std::string* abbv = placabbvs->find(last)) return *abbv;
  return std::string(last);
}

// ---------------------------------------------------------------------
// Person descriptions

std::string indi_to_list_string(NODE indi, NODE fam, int len) {
  const trantable* tt = tran_tables[MINDS].get();
  std::string text = indi ? indi_to_name(indi, tt, len) : std::string("Spouse unknown");
  std::optional<std::string> event;
  // The marriage is tried first, so when it gives a text the person's own events are not looked
  // at.
  if (fam) event = indi_to_event(fam, tt, "MARR", "m. ", len, true);
  if (indi) {
    static constexpr std::pair<std::string_view, std::string_view> events[] = {
        {"BIRT", "b. "}, {"CHR", "bap. "}, {"DEAT", "d. "}, {"BURI", "bur. "}};
    for (const auto& [tag, head] : events) {
      // Stops at the first event that gave a text. A BIRT line with neither date nor place gives
      // none, so the christening is tried next.
      if (event) break;
      event = indi_to_event(indi, tt, tag, head, len, true);
    }
  }
  if (event) text += ", " + *event;
  if (keyflag) {
    if (indi) text += " (" + key_of_record(indi) + ")";
    if (fam) text += " (" + key_of_record(fam) + ")";
  }
  // Name and event were each limited to len on their own, so together they can exceed it. The
  // identifiers come last and are the first to be cut off.
  cut(text, len);
  return text;
}

std::vector<std::string> get_child_strings(NODE fam, int* pnum, std::vector<std::string>* pkeys) {
  std::vector<std::string> keys = link_keys(fam, "CHIL");
  std::vector<std::string> strings;
  strings.reserve(keys.size());
  // Strings are built in key order, so strings[i] describes the child keys[i]. The keys are handed
  // over only after this loop has read them.
  for (const std::string& key : keys) strings.push_back(indi_to_list_string(key_to_indi(key), nullptr, 66));
  if (pnum) *pnum = static_cast<int>(strings.size());
  if (pkeys) *pkeys = std::move(keys);
  return strings;
}

// ---------------------------------------------------------------------
// Import normalisation

NODE node_to_node(NODE node, int* ptype) {
  *ptype = REC_INDI;
  // The type code is already set, so a null node and a skipped HEAD or TRLR leave it as REC_INDI.
  // A refused family leaves REC_FAM; callers must test the returned node, not the code.
  if (!node) return nullptr;
  const std::string_view tag = node->n_tag;
  if (tag == "HEAD" || tag == "TRLR") return nullptr;
  if (tag == "INDI") {
    if (normalise_indi(node)) return node;
    stdout_printf("%s", misnam);
    return nullptr;
  }
  if (tag == "FAM") {
    *ptype = REC_FAM;
    if (normalise_fam(node)) return node;
    stdout_printf("%s", noiref);
    return nullptr;
  }
  *ptype = tag == "SOUR" ? REC_SOUR : tag == "EVEN" ? REC_EVEN : REC_OTHR;
  return node;
}
