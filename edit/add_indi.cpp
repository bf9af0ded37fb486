/*
 * Creates a person either from text typed into an editor template or from a tree the caller
 * already has. Both ways end in add_unlinked_indi, which strips the family links, gives the key
 * and files the person as one change.
 */
#include "edit/add_indi.h"

#include <string>

#include "edit/edit_cycle.h"
#include "edit/links.h"
#include "gedlib/nav.h"
#include "gedlib/record_change.h"
#include "gedlib/record_split.h"
#include "gedlib/record_valid.h"
#include "gedlib/valtab.h"
#include "gedlib/xref.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace {

constexpr const char* person_template[] = {
    "0 INDI\n1 NAME Fname /Surname/\n1 SEX MF\n",
    "1 BIRT\n  2 DATE\n  2 PLAC\n  2 SOUR\n",
    "1 DEAT\n  2 DATE\n  2 PLAC\n  2 SOUR\n",
};

void write_template(std::FILE* fp) {
  const std::string option = useropts ? useropts->valueof("INDIREC") : std::string();
  // A template set by the user replaces all the built-in parts, not just the first.
  if (!option.empty()) {
    std::fprintf(fp, "%s\n", option.c_str());
    return;
  }
  for (const char* part : person_template) std::fputs(part, fp);
}

}  // namespace

NODE add_indi_by_edit() {
  if (!write_edit_file(write_template)) return nullptr;
  NodePtr indi = edit_until_valid(iredit, [](NODE tree, const char** pmsg) {
    return valid_indi_tree(tree, pmsg, nullptr);
  });
  if (!indi || !ask_yes_or_no(cfpadd)) return nullptr;
  return add_unlinked_indi(indi.release());
}

NODE add_unlinked_indi(NODE indi) {
  NODE name, refn, sex, body, famc, fams;
  split_indi(indi, &name, &refn, &sex, &body, &famc, &fams);
  if (!name) FATAL();
  // The key is new, so no family can name this person yet; a FAMC or FAMS line kept here would be
  // a link held on one side only.
  free_nodes(famc);
  free_nodes(fams);
  indi->n_xref = getixref();
  join_indi(indi, name, refn, sex, body, nullptr, nullptr);
  RecordChange change;
  change.add(indi);
  change.commit();
  mprintf(gdpadd, name_of(indi).c_str());
  return indi;
}
