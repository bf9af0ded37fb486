// Saving the whole database as one GEDCOM file: a header, every person,
// family, event, source and other record as stored, in the record store's
// key order and straight from its block files, and a trailer. Index
// records and the other internal records are left out, and so are
// deleted records. The export only reads the database, so a read-only
// session may run it.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "btree/btree.h"
#include "gedlib/node.h"

// The utilities menu's export: asks for the output file (found through
// KLARCHIVES) and writes it. False, with "The database was not saved.",
// when no file is named, it cannot be made, or writing it fails (an old
// file of that name is then left as it was).
bool archive_in_file();

// The block callback of the walk: writes the records of one block to the
// current output. Always true.
bool archive(BTREE btree, BLOCK block);

// Copies one record's text to fn through tt (null: as it is), then counts
// it under the key letter c (I, F, E, S, X; other letters are not counted).
void copy_and_translate(std::string_view record, std::FILE* fn, char c, TRANTABLE tt);

// The header lines, with the export's date and time: "0 HEAD", "1 SOUR
// KINLOOM version", "1 DEST ANY", "1 DATE d MON yyyy", "1 TIME h:mm",
// then the form and character set: "1 GEDC", "2 VERS 5.5.1", "2 FORM
// LINEAGE-LINKED", "1 CHAR UTF-8".
std::string archive_header(const std::tm& when);
