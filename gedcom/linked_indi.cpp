// Storing a person that already has its key and its links (the import).
#include "btree/btree.h"
#include "gedcom/import.h"
#include "gedcom/index_batch.h"
#include "gedlib/record_split.h"
#include "support/fatal.h"

bool add_linked_indi(NODE indi) {
  store_linked_indi(indi);
  return true;
}

std::size_t store_linked_indi(NODE indi) {
  NODE name, refn, sex, body, famc, fams;
  split_indi(indi, &name, &refn, &sex, &body, &famc, &fams);
  if (!name) FATAL();
  std::string key = rmvat(indi->n_xref);
  for (NODE n = name; n; n = n->n_sibling) file_name(n->n_val, key);
  if (refn && !refn->n_val.empty()) file_refn(refn->n_val, key);
  join_indi(indi, name, refn, sex, body, famc, fams);
  std::string text = node_to_string(indi);
  if (!store_record(key, text)) FATAL();
  return text.size();
}
