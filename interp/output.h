// Report output: everything a report program writes goes through poutput
// into the report's output file, in line mode (text written in order) or
// page mode (text placed on a page image that pageout writes).
//
// The output file is chosen by the program (newfile) or asked of the user
// ("What is the name of the output file?", found through KLREPORTS) when
// the first text must be written. A file that exists is replaced only when
// the report closes the new one: the text is written beside it and renamed
// over it (gedcom/out_file.h), so the old file stays whole until then; a
// report that fails keeps what it wrote.
#pragma once

#include <string>
#include <string_view>

inline constexpr int LINEMODE = 3;
inline constexpr int PAGEMODE = 4;
inline constexpr int MAXPAGE = 512;  // rows and columns of a page, each

// Where the first output goes when no file was chosen: asked of the user
// (the default), a file given in advance (the batch command's OUTPUT), or
// standard output.
struct OutputDefault {
  enum class Kind { ask, file, standard_output } kind = Kind::ask;
  std::string name;  // for file: found through KLREPORTS
  // Every output goes to the default, newfile opens nothing (for running
  // programs of unknown origin, as the fuzzing does).
  bool confined = false;
};
void set_output_default(OutputDefault d);

// Writes text in the current mode; null or empty text does nothing (and
// opens no file). When no file is open one is opened first; when none can
// be, "No report was generated." is shown and the text dropped.
void poutput(std::string_view text);
// Start of a run: line mode, column 1 (the page, its size and the row are
// kept from run to run).
void initrassa();
// End of a run, and before newfile closes a file: what is buffered is
// written.
void finishrassa();
// Closes the output file at the end of a run (putting a replaced file in
// place). A file given in advance that the run never wrote is made empty
// when made_empty is set. False, after "Could not write file %s." on the
// message line, when the file could not be written.
bool close_output(bool make_empty);

// For the output builtins.
int output_mode();
void set_line_mode();
// False when rows or cols is outside 1 ... 512.
bool set_page_mode(int rows, int cols);
int page_rows();
int page_cols();
int current_row();
int current_col();
void set_position(int row, int col);
// Opens the output file when none is open (asking as poutput does); false
// after "No report was generated." when none was given.
bool ensure_output_file();
// Writes the page image and blanks it (page mode, a file open).
void write_page();
// The name of the output file ("" when none is open).
const std::string& output_file_name();
// newfile: closes the open file (writing what is buffered) and opens name
// through KLREPORTS, appending when append is set. When it cannot be
// opened "Could not open file %s" is shown and no file is open.
void new_output_file(const std::string& name, bool append);
