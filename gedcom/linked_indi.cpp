// Storing a person that already has its key and its links (the import).
#include "gedcom/import.h"
#include "gedlib/record_split.h"
#include "support/fatal.h"

std::size_t add_linked_indi(RecordChange& loading, NODE indi) {
  NODE name, refn, sex, body, famc, fams;
  split_indi(indi, &name, &refn, &sex, &body, &famc, &fams);
  if (!name) FATAL();
  join_indi(indi, name, refn, sex, body, famc, fams);
  return loading.load(indi);
}
