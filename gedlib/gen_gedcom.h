// GEDCOM text of a set of persons: each person's own lines, and the
// families that link persons of the set, keeping only the links that stay
// inside the set. No header or trailer is written.
#pragma once

#include <functional>
#include <string_view>

#include "gedlib/indiseq.h"

// How gen_gedcom reads the records: one at a time by key, or all in one
// walk of the store's blocks (as the export reads them), which is faster
// once the set holds a good part of the database. automatic walks when the
// set holds at least an eighth of the persons.
enum class GedcomReading { automatic, by_key, by_walk };

// Writes the persons of seq in sequence order (each once), then the
// families their links were written for, in the order first met, giving
// the text to out in pieces of whole records (of about 64 KiB). A person's lines are written up to
// its first FAMC or FAMS line; its first FAMC family is linked when that
// family's first HUSB or first WIFE, or another of its children, is in the
// set; each FAMS family when the person's spouse there (the first WIFE of
// a man, else the first HUSB) or one of its children is. A family is
// written without the HUSB, WIFE and CHIL lines (with their sub-lines) of
// persons outside the set. Lines are written as the records are stored.
// Returns seq (null for null). A link to a missing record is a fatal stop.
INDISEQ gen_gedcom(INDISEQ seq, const std::function<void(std::string_view)>& out,
                   GedcomReading reading = GedcomReading::automatic);
