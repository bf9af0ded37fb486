/*
 * Carries what interactive code shows and asks over two plain streams. Window text is written at
 * once, while fields placed by row and column gather in rows_ until the cursor moves, the window
 * is cleared or finish is called; print_rows then sets them below the text, using stream_row_ as
 * the common row count. Messages wait for finish, which picks their stream by the outcome, unless
 * reading_answers is set. The progress line is removed before window text, rows or a fatal text
 * are written, so that they do not mix.
 */
#include "app/batch_port.h"

#include <unistd.h>

#include <chrono>
#include <iostream>

namespace {

// A steady clock does not jump when the time of day is set, so the interval test in progress stays
// right.
double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Text as one row of the window: a newline ends it.
std::string_view row_text(std::string_view str) {
  std::size_t nl = str.find('\n');
  return nl == std::string_view::npos ? str : str.substr(0, nl);
}

// The size is passed because a string_view need not end in a zero byte.
void write_text(std::FILE* fp, std::string_view text) { std::fwrite(text.data(), 1, text.size(), fp); }

}  // namespace

void BatchPort::show_message(std::string_view text) {
  // One message is one line, whether or not its text ends in a newline.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (reading_answers) {
    write_text(err_, text);
    write_text(err_, "\n");
    std::fflush(err_);
    return;
  }
  messages_.emplace_back(text);
}

bool BatchPort::read_answer(std::string_view ttl, std::string* line) {
  if (isatty(0)) {
    write_text(err_, ttl);
    write_text(err_, "\n");
    std::fflush(err_);
  }
  return static_cast<bool>(std::getline(std::cin, *line));
}

int BatchPort::read_choice(std::string_view ttl, const std::vector<std::string>& items) {
  if (isatty(0))
    for (std::size_t i = 0; i < items.size(); ++i)
      std::fprintf(err_, "  %zu. %s\n", i + 1, items[i].c_str());
  std::string line;
  int n = 0;
  // Entries are shown from 1 and returned from 0: with 3 items, 3 gives 2, while 0 and 4 give -1.
  if (!read_answer(ttl, &line) || !parse_int_answer(line, &n) || n < 1 ||
      n > static_cast<int>(items.size()))
    return -1;
  return n - 1;
}

bool BatchPort::input_ended() const { return reading_answers ? std::cin.eof() : StdioPort::input_ended(); }

void BatchPort::stdout_text(std::string_view text) {
  if (text.empty()) return;
  end_progress();
  if (window_to_err) {
    write_text(err_, text);
    return;
  }
  write_text(out_, text);
  out_at_line_start_ = text.back() == '\n';
  for (char c : text) stream_row_ += c == '\n';
  std::fflush(out_);
}

void BatchPort::fatal_text(std::string_view text) {
  end_progress();
  std::fflush(out_);
  write_text(err_, text);
  std::fflush(err_);
}

void BatchPort::clearw() {
  // Rows still pending are printed before the screen is forgotten, so clearing loses no text.
  print_rows();
  printed_.clear();
  stream_row_ = 0;
}

void BatchPort::wfield(int row, int col, std::string_view str) {
  if (row < 0 || col < 0) return;
  std::string_view text = row_text(str);
  auto pending = rows_.find(row);
  if (pending == rows_.end()) {
    // A row printed earlier starts from its old text: writing 15 at column 0 over 12 persons gives
    // 15 persons.
    auto shown = printed_.find(row);
    pending = rows_.emplace(row, shown == printed_.end() ? std::string() : shown->second).first;
  }
  std::string& line = pending->second;
  std::size_t c = static_cast<std::size_t>(col);
  if (line.size() < c + text.size()) line.resize(c + text.size(), ' ');
  line.replace(c, text.size(), text);
}

void BatchPort::wpos(int, int) { print_rows(); }

std::string BatchPort::ask_for_string(std::string_view ttl, std::string_view) {
  if (reading_answers) {
    std::string line;
    return read_answer(ttl, &line) ? trim_answer(line) : std::string();
  }
  if (answers.empty()) return std::string();
  std::string a = std::move(answers.front());
  answers.pop_front();
  return a;
}

int BatchPort::ask_for_char(std::string_view ttl, std::string_view, std::string_view ptrn) {
  std::string line;
  if (reading_answers && read_answer(ttl, &line))
    for (char c : line)
      if (ptrn.find(c) != std::string_view::npos) return static_cast<unsigned char>(c);
  // Without a usable answer the refusal is preferred: yn gives n, a pattern with q but no n gives
  // q, and others their first character.
  if (ptrn.find('n') != std::string_view::npos) return 'n';
  if (ptrn.find('q') != std::string_view::npos) return 'q';
  return ptrn.empty() ? 'q' : static_cast<unsigned char>(ptrn[0]);
}

int BatchPort::ask_for_char_msg(std::string_view msg, std::string_view ttl,
                                std::string_view prmpt, std::string_view ptrn) {
  show_message(msg);
  return ask_for_char(ttl, prmpt, ptrn);
}

int BatchPort::choose_from_list(std::string_view ttl, const std::vector<std::string>& items) {
  return reading_answers ? read_choice(ttl, items) : -1;
}
int BatchPort::choose_one_from_list(std::string_view ttl, const std::vector<std::string>& items) {
  return reading_answers ? read_choice(ttl, items) : -1;
}
bool BatchPort::choose_list_with_delete(std::string_view, std::vector<std::string>&,
                                        const std::function<void(int)>&) {
  return false;
}

void BatchPort::print_rows() {
  if (rows_.empty()) return;
  end_progress();
  std::FILE* out = window_to_err ? err_ : out_;
  // The rows go below the text written so far, with the empty rows
  // between as empty lines.
  int next = stream_row_;
  if (!out_at_line_start_) {
    write_text(out, "\n");
    ++next;
  }
  // With stream_row_ at 1 and rows 1 and 3 pending, row 1 is written, an empty line stands for row
  // 2, row 3 follows, and stream_row_ ends at 4. A row already passed is printed below without
  // filling.
  for (auto& [row, text] : rows_) {
    for (; next < row; ++next) write_text(out, "\n");
    // Padding blanks are cut; a row of blanks only becomes an empty line.
    std::size_t end = text.find_last_not_of(' ');
    write_text(out, std::string_view(text).substr(0, end == std::string::npos ? 0 : end + 1));
    write_text(out, "\n");
    next = row + 1;
  }
  for (auto& [row, text] : rows_) printed_[row] = std::move(text);
  rows_.clear();
  stream_row_ = next;
  out_at_line_start_ = true;
  std::fflush(out);
}

void BatchPort::finish(bool ok) {
  print_rows();
  end_progress();
  std::FILE* to = ok ? out_ : err_;
  for (const std::string& m : messages_) {
    write_text(to, m);
    write_text(to, "\n");
  }
  // Emptied so that a second finish, as from the clean-up after a fatal stop, repeats nothing.
  messages_.clear();
  std::fflush(out_);
  std::fflush(err_);
}

void BatchPort::progress(const char* stage, long records, double fraction) {
  if (!isatty(fileno(err_))) return;
  double t = now_seconds();
  // At most ten times a second, but a new stage at once (a quick stage
  // would otherwise pass unseen).
  if (progress_shown_ && t - last_progress_ < 0.1 && progress_stage_ == stage) return;
  last_progress_ = t;
  progress_stage_ = stage;
  // A negative fraction means that no percentage is known; 0.256 shows as 25%. The closing escape
  // erases what a longer earlier line left behind.
  if (fraction >= 0)
    std::fprintf(err_, "\r%s: %ld records, %d%%\033[K", stage, records, static_cast<int>(fraction * 100));
  else
    std::fprintf(err_, "\r%s: %ld records\033[K", stage, records);
  std::fflush(err_);
  progress_shown_ = true;
}

void BatchPort::end_progress() {
  if (!progress_shown_) return;
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
  progress_shown_ = false;
}
