// Reading a small text file whole: the map and value-table files the user
// edits are read this way.
#pragma once

#include <string>

// The whole content of the file name, in *text; false (and *text empty)
// when the file cannot be opened. A failing status or read call on the
// opened file is a fatal error.
bool read_text_file(const std::string& name, std::string* text);
