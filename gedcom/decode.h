// A GEDCOM file made ready for the line reader, which reads UTF-8: the
// file itself when its bytes are UTF-8 already (or plain ASCII in a set
// that extends ASCII), else a UTF-8 copy of it in a temporary file without
// a name. The copy has the file's lines and line ends, so the line numbers
// of every message are those of the file.
//
// Code pages are decoded through iconv (glibc), ANSEL from its code table
// with each combining mark moved after its letter and the result put in
// Unicode's composed form (NFC, through ICU). A byte that is not valid in
// the file's set is never dropped silently: it is read as Windows-1252
// where that has a character for it, else replaced with U+FFFD, and the
// line is named in a warning.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "gedcom/charset.h"
#include "support/strings.h"

// A warning for the import's log about one line of the file (line 0: the
// whole file).
struct FileNote {
  int line = 0;
  std::string text;
};

class GedcomInput {
 public:
  // Looks at in from its start and makes the copy when one is needed.
  // False when it cannot be made, with *why the message to show.
  bool open(std::FILE* in, const std::string& fname, std::string* why);

  // The file to read: in itself or the copy, at its start.
  std::FILE* fp() const { return copy_ ? copy_.get() : in_; }
  bool copied() const { return copy_ != nullptr; }
  Charset charset() const { return charset_; }
  // The warnings about the file's characters, by line.
  const std::vector<FileNote>& notes() const { return notes_; }

 private:
  std::FILE* in_ = nullptr;
  FilePtr copy_;
  Charset charset_ = Charset::utf8;
  std::vector<FileNote> notes_;
};

// text (a whole file, without its byte-order mark) in UTF-8, decoded from
// cs, adding the warnings about it to *notes; for tests and the import.
// False when the set cannot be read on this system.
bool decode_text(std::string_view text, Charset cs, std::string* out, std::vector<FileNote>* notes);

