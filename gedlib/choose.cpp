/*
 * Lets the user pick one person or family out of a sequence and gives back the record's tree. The
 * choose_ functions for relatives build a sequence from a person or family and pass it to
 * choose_from, which shows a message if it is empty and otherwise goes on to
 * format_and_choose_indi. That one formats the sequence, asks if needed, and looks the chosen key
 * up in the record caches. The tree therefore belongs to the cache, not to the sequence, and a
 * later lookup may drop it unless it is locked.
 */
#include "gedlib/choose.h"

#include <string>
#include <vector>

#include "gedlib/cache.h"
#include "gedlib/relatives.h"
#include "support/fatal.h"
#include "support/user_port.h"

namespace {

std::vector<std::string> display_strings(INDISEQ seq) {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(seq->is_size()));
  for (const auto& el : seq->is_data) items.push_back(el->s_prn);
  return items;
}

// Shows msg0 when there is no one to choose from; otherwise the choice.
NODE choose_from(IndiseqPtr seq, std::string_view msg0, bool fams, bool marr, bool ask1,
                 std::string_view titl1, std::string_view titln) {
  if (!seq || seq->is_size() == 0) {
    message(msg0);
    return nullptr;
  }
  return format_and_choose_indi(seq.get(), fams, marr, ask1, titl1, titln);
}

}  // namespace

int choose_one_from_indiseq(std::string_view ttl, INDISEQ seq) {
  ASSERT(seq);
  if (seq->is_size() == 0) return -1;
  return user_port().choose_one_from_list(ttl, display_strings(seq));
}

INDISEQ choose_list_from_indiseq(std::string_view ttl, INDISEQ seq) {
  ASSERT(seq);
  if (seq->is_size() == 0) return nullptr;
  std::vector<std::string> items = display_strings(seq);
  // The callback deletes from the caller's own sequence while the list is shown, so deletions
  // remain even when null is returned. The size is tested again because everything may have been
  // deleted.
  bool accepted = user_port().choose_list_with_delete(
      ttl, items, [seq](int index) { delete_indiseq(seq, "", "", index); });
  return accepted && seq->is_size() > 0 ? seq : nullptr;
}

NODE format_and_choose_indi(INDISEQ seq, bool fams, bool marr, bool ask1,
                            std::string_view titl1, std::string_view titln) {
  if (!seq || seq->is_size() == 0) return nullptr;
  format_indiseq(seq, fams, marr);
  // A single entry is taken without asking unless ask1 is set and titl1 has text; i then stays 0.
  int i = 0;
  if (seq->is_size() > 1) {
    i = choose_one_from_indiseq(titln, seq);
  } else if (ask1 && !titl1.empty()) {
    i = choose_one_from_indiseq(titl1, seq);
  }
  if (i < 0) return nullptr;
  const std::string& key = (*seq)[i].s_key;
  return fams ? key_to_fam(key) : key_to_indi(key);
}

NODE choose_child(NODE indi, NODE fam, std::string_view msg0, std::string_view msgn, bool ask1) {
  // fam is used only when indi is null.
  IndiseqPtr seq = indi ? indi_to_children(indi) : fam_to_children(fam);
  return choose_from(std::move(seq), msg0, false, false, ask1, msgn, msgn);
}

NODE choose_spouse(NODE indi, std::string_view msg0, std::string_view msgn) {
  IndiseqPtr seq = indi ? indi_to_spouses(indi) : nullptr;
  return choose_from(std::move(seq), msg0, false, true, false, "", msgn);
}

NODE choose_family(NODE indi, std::string_view msg0, std::string_view msgn, bool fams) {
  IndiseqPtr seq = indi ? indi_to_families(indi, fams) : nullptr;
  // The fixed true says that the keys are family keys; the caller's fams only selects what
  // indi_to_families collects.
  return choose_from(std::move(seq), msg0, true, false, false, "", msgn);
}

NODE choose_father(NODE indi, NODE fam, std::string_view msg0, std::string_view msgn, bool ask1) {
  IndiseqPtr seq = indi ? indi_to_fathers(indi) : fam_to_fathers(fam);
  return choose_from(std::move(seq), msg0, false, false, ask1, msgn, msgn);
}

NODE choose_mother(NODE indi, NODE fam, std::string_view msg0, std::string_view msgn, bool ask1) {
  IndiseqPtr seq = indi ? indi_to_mothers(indi) : fam_to_mothers(fam);
  return choose_from(std::move(seq), msg0, false, false, ask1, msgn, msgn);
}
