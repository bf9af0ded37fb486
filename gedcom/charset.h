// The character sets GEDCOM files are written in, and how the import finds
// the one a file uses: its byte-order mark, else the CHAR line of its
// header (GEDCOM 7 files are UTF-8), else what its bytes are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class Charset {
  utf8,
  ansel,     // ANSI/NISO Z39.47, the GEDCOM 5.5 default
  cp1252,    // "ANSI", "IBM WINDOWS": Windows-1252
  cp437,     // "IBMPC": the PC's code page 437
  cp850,     // "IBMPC" with VERS 850: code page 850
  macroman,  // "MACINTOSH": Mac OS Roman
  ascii,
  utf16le,
  utf16be,
};

// The name the import's messages give a set ("ANSEL", "Windows-1252").
const char* charset_name(Charset cs);

// The set a CHAR line names, given its value and the value of its VERS
// sub-line ("" when none); nullopt for a name Kinloom does not know.
// Names are matched without regard to case, blanks, '-' and '_'.
std::optional<Charset> charset_named(std::string_view name, std::string_view vers);

// What the start of a file says about its set.
struct CharsetChoice {
  enum How {
    mark,        // a byte-order mark, or the zero bytes of UTF-16
    declared,    // the header's CHAR line, or its GEDCOM version 7
    undeclared,  // the header names no set: the bytes decide
    unknown,     // the CHAR line names a set Kinloom does not know
  };
  How how = undeclared;
  Charset charset = Charset::utf8;  // for mark and declared
  int line = 0;                     // the CHAR line's number, 0 when none
  std::string name;                 // the CHAR line's value as written
  std::size_t skip = 0;             // bytes of a byte-order mark
};

// The choice for a file that begins with head (the header is looked for
// in it: the lines up to the second level-0 line). Lines are counted as
// the line reader counts them.
CharsetChoice choose_charset(std::string_view head);
