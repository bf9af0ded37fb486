// Builtins of the report language: report output: line and page modes,
// pages and files.
#include <algorithm>
#include <string>

#include "interp/builtins.h"
#include "interp/output.h"

namespace bi {

Value __linemode(Call&) {
  set_line_mode();
  return Value();
}

// Both sizes are evaluated before the mode is touched, and a false from set_page_mode fails the
// builtin.
Value __pagemode(Call& c) {
  std::int32_t rows, cols;
  if (!c.integer(0, rows) || !c.integer(1, cols)) return c.fail();
  if (!set_page_mode(rows, cols)) return c.fail();
  return Value();
}

Value __pos(Call& c) {
  std::int32_t row, col;
  if (!c.integer(0, row) || !c.integer(1, col)) return c.fail();
  // Rows and columns count from 1. The bounds are read after both arguments are evaluated, so a
  // mode change made during that evaluation counts.
  if (output_mode() != PAGEMODE || row < 1 || row > page_rows() || col < 1 || col > page_cols())
    return c.fail();
  set_position(row, col);
  return Value();
}

Value __row(Call& c) {
  std::int32_t row;
  if (!c.integer(0, row)) return c.fail();
  if (output_mode() != PAGEMODE || row < 1 || row > page_rows()) return c.fail();
  set_position(row, 1);
  return Value();
}

Value __col(Call& c) {
  std::int32_t n;
  if (!c.integer(0, n)) return c.fail();
  n = std::clamp(n, 1, 100);
  if (n == current_col()) return Value();
  // Moving left takes a new line first. The column is then read again, so the padding starts from
  // wherever the newline left it. Going from 5 to 8 writes just 3 spaces.
  if (n < current_col()) poutput("\n");
  if (n > current_col()) poutput(std::string(static_cast<std::size_t>(n - current_col()), ' '));
  return Value();
}

Value __pageout(Call& c) {
  if (output_mode() != PAGEMODE) return c.fail();
  if (!ensure_output_file()) return c.fail();
  write_page();
  return Value();
}

Value __newfile(Call& c) {
  Value name, append;
  if (!c.text(0, name) || !c.value(1, append)) return c.fail();
  // An empty name changes nothing, though both arguments have been evaluated by then.
  if (name.as_text().empty()) return Value();
  new_output_file(std::string(name.as_text()), append.truthy());
  return Value();
}

Value __outfile(Call& c) {
  if (!ensure_output_file()) return c.fail();
  return Value::text(output_file_name());
}

}  // namespace bi
