/*
 * Turns one typed answer, or a relation to a given person or family, into a single chosen record.
 * Each route first builds a sequence of candidates and then hands it to format_and_choose_indi,
 * which formats the entries, lets the user choose and fetches the record by its key. The person
 * prompts also carry a result code, because a null result alone cannot tell an empty answer from a
 * failed one. A sequence built for a choice is held only until that choice is made.
 */
#include "ui/browse_pick.h"

#include <string>
#include <vector>

#include "gedlib/browse_lists.h"
#include "gedlib/cache.h"
#include "gedlib/name_index.h"
#include "gedlib/nav.h"
#include "gedlib/refn_index.h"
#include "gedlib/relatives.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace pick {

namespace {

// The persons found by a name or key search, and those filed under a user
// reference, sorted by name; null when none. (Until the library's own
// searches are in.)
IndiseqPtr found(std::vector<std::string> keys, std::vector<std::string> names) {
  // Gives null, not an empty sequence, so that ask_for_indiseq can test the pointer alone before
  // it goes on to the next kind of search.
  if (keys.empty()) return nullptr;
  IndiseqPtr seq = create_indiseq();
  // names may be shorter than keys: a reference search passes none, so two keys found that way
  // both go in without a name.
  for (std::size_t i = 0; i < keys.size(); ++i)
    append_indiseq(seq.get(), keys[i], i < names.size() ? names[i] : "", SeqValue(), true);
  namesort_indiseq(seq.get());
  return seq;
}

IndiseqPtr name_to_indiseq(std::string_view name) {
  std::vector<std::string> keys;
  std::vector<std::string> names = get_names(name, &keys);
  return found(std::move(keys), std::move(names));
}

IndiseqPtr refn_to_indiseq(std::string_view refn) { return found(get_refns(refn, 'I'), {}); }

}  // namespace

IndiseqPtr ask_for_indiseq(std::string_view ttl, int* prc) {
  const std::string answer = ask_for_string(ttl, "enter name, key, refn or list:");
  if (answer.empty()) {
    *prc = ASK_NONE;
    return nullptr;
  }
  IndiseqPtr seq = find_named_seq(answer);
  // The order settles which meaning wins: an answer that matches a browse list is not looked up as
  // a name or reference.
  if (!seq) seq = name_to_indiseq(answer);
  if (!seq) seq = refn_to_indiseq(answer);
  if (!seq) {
    message(unknam);
    *prc = ASK_NOTFOUND;
    return nullptr;
  }
  *prc = ASK_FOUND;
  return seq;
}

NODE format_and_choose_indi(INDISEQ seq, bool fams, bool marr, bool ask1,
                            std::string_view titl1, std::string_view titln) {
  if (!seq || seq->is_size() == 0) return nullptr;
  format_indiseq(seq, fams, marr);
  std::vector<std::string> items;
  for (const auto& el : seq->is_data) items.push_back(el->s_prn);
  int i = 0;
  if (seq->is_size() > 1) i = user_port().choose_one_from_list(titln, items);
  else if (ask1 && !titl1.empty()) i = user_port().choose_one_from_list(titl1, items);
  if (i < 0 || i >= seq->is_size()) return nullptr;
  // This refers into seq, so seq must stay alive until the record is fetched; both callers here
  // hold it until this function returns.
  const std::string& key = (*seq)[i].s_key;
  return fams ? key_to_fam(key) : key_to_indi(key);
}

namespace {

NODE ask_for_indi_once(std::string_view ttl, bool ask1, int* prc) {
  IndiseqPtr seq = ask_for_indiseq(ttl, prc);
  if (!seq) return nullptr;
  // Quitting the chooser gives ASK_NOTFOUND even though somebody matched, so ask_for_indi can
  // still offer another try.
  NODE indi = format_and_choose_indi(seq.get(), false, false, ask1, ifone, notone);
  *prc = indi ? ASK_FOUND : ASK_NOTFOUND;
  return indi;
}

NODE chosen(IndiseqPtr seq, bool fams, bool marr, bool ask1, std::string_view msg0,
            std::string_view msgn) {
  if (!seq || seq->is_size() == 0) {
    message(msg0);
    return nullptr;
  }
  return format_and_choose_indi(seq.get(), fams, marr, ask1, msgn, msgn);
}

}  // namespace

NODE ask_for_indi(std::string_view ttl, bool reask, bool ask1) {
  for (;;) {
    int rc = ASK_NONE;
    NODE indi = ask_for_indi_once(ttl, ask1, &rc);
    // An empty answer leaves here too, with null and without the question about another name.
    if (rc != ASK_NOTFOUND) return indi;
    if (!reask || !ask_yes_or_no(entnam)) return nullptr;
  }
}

NODE ask_for_fam(std::string_view pttl, std::string_view sttl) {
  // The child prompt is reached only when this one yields nobody; a person without a FAMS line
  // ends the search instead.
  if (NODE sp = ask_for_indi(pttl, false, true)) {
    if (first_link_key(sp, "FAMS").empty()) {
      message(ntprnt);
      return nullptr;
    }
    return choose_family(sp, ntprnt, idfbrs, true);
  }
  NODE ch = ask_for_indi(sttl, false, true);
  if (!ch) return nullptr;
  const std::string famc = first_link_key(ch, "FAMC");
  if (famc.empty()) {
    message(ntchld);
    return nullptr;
  }
  return key_to_fam(famc);
}

NODE choose_child(NODE indi, NODE fam, std::string_view msg0, std::string_view msgn, bool ask1) {
  IndiseqPtr seq = indi ? indi_to_children(indi) : fam_to_children(fam);
  return chosen(std::move(seq), false, false, ask1, msg0, msgn);
}

NODE choose_father(NODE indi, NODE fam, std::string_view msg0, std::string_view msgn, bool ask1) {
  IndiseqPtr seq = indi ? indi_to_fathers(indi) : fam_to_fathers(fam);
  return chosen(std::move(seq), false, false, ask1, msg0, msgn);
}

NODE choose_mother(NODE indi, NODE fam, std::string_view msg0, std::string_view msgn, bool ask1) {
  IndiseqPtr seq = indi ? indi_to_mothers(indi) : fam_to_mothers(fam);
  return chosen(std::move(seq), false, false, ask1, msg0, msgn);
}

NODE choose_spouse(NODE indi, std::string_view msg0, std::string_view msgn) {
  return chosen(indi_to_spouses(indi), false, true, false, msg0, msgn);
}

NODE choose_family(NODE indi, std::string_view msg0, std::string_view msgn, bool fams) {
  // The true says that the sequence holds family keys, whichever role indi has in them; fams only
  // selects the role.
  return chosen(indi_to_families(indi, fams), true, false, false, msg0, msgn);
}

}  // namespace pick
