// The user port of the batch command: what the menus would show goes to
// standard output and standard error, and prompts are answered from the
// command line.
//
// - Text for the standard-output window is written to standard output as
//   it comes. The window's counter rows (written in place with wfield) are
//   kept as a small screen of rows and printed below that text, top row
//   first and empty rows as empty lines, when the operation moves the
//   window's cursor after them, or at the end.
// - Message-line texts are held until the operation ends: they go to
//   standard output when it succeeded and to standard error when it did
//   not.
// - A string prompt takes the next answer given in advance ("" when there
//   is none); yes-or-no questions are answered no, choosers are quit.
// - Progress (stage, records done, percent) is shown on standard error,
//   on one line rewritten in place, only when standard error is a terminal.
// - For a report (reading_answers set) the report output may be standard
//   output, so everything else goes to standard error: the window's text
//   and the messages, as they come. The program's questions are answered
//   by the lines of standard input in turn ("" once it has ended; a
//   chooser takes the number of an entry, counted from 1), each question
//   shown on standard error when standard input is a terminal.
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "support/user_port.h"

class BatchPort : public StdioPort {
 public:
  BatchPort(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  std::deque<std::string> answers;
  // While set (opening the database), text for the window goes to
  // standard error: it can only be an error.
  bool window_to_err = false;
  // Set for a report (above).
  bool reading_answers = false;

  void show_message(std::string_view text) override;
  void stdout_text(std::string_view text) override;
  // The fatal stop's text goes to standard error.
  void fatal_text(std::string_view text) override;
  void clearw() override;
  void wfield(int row, int col, std::string_view str) override;
  void wpos(int row, int col) override;
  std::string ask_for_string(std::string_view ttl, std::string_view prmpt) override;
  int ask_for_char(std::string_view ttl, std::string_view prmpt, std::string_view ptrn) override;
  int ask_for_char_msg(std::string_view msg, std::string_view ttl, std::string_view prmpt,
                       std::string_view ptrn) override;
  int choose_from_list(std::string_view ttl, const std::vector<std::string>& items) override;
  int choose_one_from_list(std::string_view ttl, const std::vector<std::string>& items) override;
  bool choose_list_with_delete(std::string_view ttl, std::vector<std::string>& items,
                               const std::function<void(int)>& on_delete) override;

  // Prints the rows kept so far and forgets them.
  void print_rows();
  // The end of the operation: the rows, then the messages held, to
  // standard output when ok, else to standard error.
  void finish(bool ok);

  // Shows progress on err when it is a terminal (throttled).
  void progress(const char* stage, long records, double fraction);
  bool input_ended() const override;
  // Removes the progress line, if one is shown.
  void end_progress();

 private:
  // The next line of standard input, after showing the question when
  // standard input is a terminal; false at its end.
  bool read_answer(std::string_view ttl, std::string* line);
  // The entry a chooser's answer names, or -1.
  int read_choice(std::string_view ttl, const std::vector<std::string>& items);

  std::FILE* out_;
  std::FILE* err_;
  std::map<int, std::string> rows_;
  // The rows as last printed: a row written again after it was printed
  // (a counter over its first characters) keeps the rest of its text.
  std::map<int, std::string> printed_;
  std::vector<std::string> messages_;
  bool out_at_line_start_ = true;
  int stream_row_ = 0;  // the window's row the text written has reached
  bool progress_shown_ = false;
  double last_progress_ = 0;
  std::string progress_stage_;  // the stage last shown
};
