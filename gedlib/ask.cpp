/*
 * Turns typed answers into persons, lists, families and records. Questions about persons go
 * through ask_for_indiseq, which looks the answer up and reports in *prc whether nothing was
 * entered, no one matched or someone did. The _once functions hand the sequence to a chooser,
 * which can still turn a match into ASK_NOTFOUND, and ask_again repeats them on that code alone.
 * ask_for_fam follows the family links of a person asked for this way.
 */
#include "gedlib/ask.h"

#include <vector>

#include "gedlib/browse_lists.h"
#include "gedlib/cache.h"
#include "gedlib/choose.h"
#include "gedlib/nav.h"
#include "gedlib/refn_index.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace {

// Repeats once(&rc) while it finds nothing after an answer, as long as
// reask is set and the user wants to enter another name.
template <class Once>
auto ask_again(bool reask, Once once) {
  for (;;) {
    int rc = ASK_NONE;
    auto result = once(&rc);
    // Choosing no one from the matches also gives ASK_NOTFOUND, so another try is offered then
    // too; an empty answer gives ASK_NONE and ends the loop.
    if (rc != ASK_NOTFOUND || !reask || !ask_yes_or_no(entnam)) return result;
  }
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string newcomer_name(std::string_view answer) {
  if (answer.empty() || answer[0] == '*' || answer.find('/') != std::string_view::npos) return "";
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < answer.size();) {
    std::size_t e = answer.find_first_of(" \t", i);
    if (e == std::string_view::npos) e = answer.size();
    // At a leading or doubled blank e equals i and no word is taken: with two blanks in "anna
    // wantuch", i goes 0, 5, 6 and only 0 and 6 give words.
    if (e > i) words.push_back(answer.substr(i, e - i));
    i = e + 1;
  }
  // A surname is found only when it begins with a letter.
  if (words.empty() || !is_letter(words.back()[0])) return "";
  if (words.size() == 1) return "*/" + std::string(words[0]) + "/";
  std::string name;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) (name += words[i]) += ' ';
  return name + "/" + std::string(words.back()) + "/";
}

IndiseqPtr ask_for_indiseq(std::string_view ttl, int* prc) {
  std::string name;
  // ? asks for the help on naming persons, and then the question again.
  while ((name = ask_for_string_hint(ttl, "enter name, key, refn or list:", namhnt)) == "?")
    show_help_text(namttl, namhlp);
  if (name.empty()) {
    *prc = ASK_NONE;
    return nullptr;
  }
  // A list named like a key or a person hides these. The sequence is a copy, so pruning the answer
  // leaves the stored list as it was.
  IndiseqPtr seq = find_named_seq(name);
  if (!seq) seq = name_to_indiseq(name);
  if (!seq) seq = refn_to_indiseq(name);
  std::string other;
  if (!seq) {
    // Once more the way a newcomer means it; the matching above stays
    // first, so no answer that finds someone finds anyone else now.
    other = newcomer_name(name);
    if (!other.empty()) seq = name_to_indiseq(other);
  }
  if (!seq) {
    if (other.empty())
      message(unknam);
    else
      mprintf(unkalt, other.c_str());
    *prc = ASK_NOTFOUND;
    return nullptr;
  }
  *prc = ASK_FOUND;
  return seq;
}

NODE ask_for_indi_once(std::string_view ttl, bool ask1, int* prc) {
  IndiseqPtr seq = ask_for_indiseq(ttl, prc);
  if (*prc != ASK_FOUND) return nullptr;
  NODE indi = format_and_choose_indi(seq.get(), false, false, ask1, ifone, notone);
  *prc = indi ? ASK_FOUND : ASK_NOTFOUND;
  return indi;
}

NODE ask_for_indi(std::string_view ttl, bool reask, bool ask1) {
  return ask_again(reask, [&](int* prc) { return ask_for_indi_once(ttl, ask1, prc); });
}

std::string ask_for_indi_key(std::string_view ttl, bool reask, bool ask1) {
  NODE indi = ask_for_indi(ttl, reask, ask1);
  return indi ? rmvat(indi->n_xref) : std::string();
}

IndiseqPtr ask_for_indi_list_once(std::string_view ttl, int* prc) {
  IndiseqPtr seq = ask_for_indiseq(ttl, prc);
  if (*prc != ASK_FOUND) return nullptr;
  format_indiseq(seq.get(), false, false);
  if (!choose_list_from_indiseq(notone, seq.get())) {
    *prc = ASK_NOTFOUND;
    return nullptr;
  }
  return seq;
}

IndiseqPtr ask_for_indi_list(std::string_view ttl, bool reask) {
  return ask_again(reask, [&](int* prc) { return ask_for_indi_list_once(ttl, prc); });
}

NODE ask_for_fam(std::string_view pttl, std::string_view sttl) {
  // With reask off, an empty or unmatched answer leads straight to the question about a child. A
  // person found here without a FAMS line ends the search instead.
  if (NODE spouse = ask_for_indi(pttl, false, true)) {
    if (!find_tag(spouse->n_child, "FAMS")) {
      message(ntprnt);
      return nullptr;
    }
    return choose_family(spouse, ntprnt, idfbrs, true);
  }
  NODE child = ask_for_indi(sttl, false, true);
  if (!child) return nullptr;
  // Only the first FAMC link is followed, so a child linked to several families gets no choice.
  std::string famc = first_link_key(child, "FAMC");
  if (famc.empty()) {
    message(ntchld);
    return nullptr;
  }
  return key_to_fam(famc);
}

NODE ask_for_record(std::string_view ttl, int letr) {
  const std::string answer = ask_for_string(ttl, "enter key or refn: ");
  if (answer.empty()) return nullptr;
  if (NODE rec = key_to_record(answer, letr)) return rec;
  return refn_to_record(answer, letr);
}
