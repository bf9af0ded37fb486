/*
 * Prints running text in stdout_win, inside the frame of stdout_box_win, and keeps the latest of
 * it in transcript. stdout_vis decides how a write begins: once display_screen has made it false,
 * the next write clears both window and transcript first.
 */
#include "ui/stdout_window.h"

#include "ui/curses_inc.h"
#include "ui/terminal_size.h"
#include "ui/text_width.h"
#include "ui/windows.h"

bool stdout_vis = false;

namespace {
constexpr std::size_t TRANSCRIPT_MAX = 4096;
std::string transcript;

void remember(std::string_view text) {
  transcript.append(text);
  if (transcript.size() > TRANSCRIPT_MAX) {
    // Removes the excess and then the rest of the line it ends in: at 4100 bytes cut is 4, and a
    // newline at index 10 makes it drop 11.
    std::size_t cut = transcript.size() - TRANSCRIPT_MAX;
    std::size_t nl = transcript.find('\n', cut);
    transcript.erase(0, nl == std::string::npos ? cut : nl + 1);
  }
}

void show() {
  if (!stdout_vis) stdout_clear();
}
}  // namespace

void stdout_clear() {
  werase(stdout_win);
  box_window(stdout_box_win);
  wmove(stdout_win, 0, 0);
  stdout_vis = true;
  transcript.clear();
  touchwin(stdout_box_win);
  wnoutrefresh(stdout_box_win);
  touchwin(stdout_win);
  // Queued after the frame, so the text lies on top of it.
  wnoutrefresh(stdout_win);
  if (!terminal_too_small()) doupdate();
}

void stdout_write(std::string_view text) {
  show();
  remember(text);
  const std::string shown = visible_text(text, true);
  waddnstr(stdout_win, shown.data(), static_cast<int>(shown.size()));
  refresh_shown(stdout_win);
}

void stdout_field(int row, int col, std::string_view str) {
  show();
  // A position outside the window makes wmove fail, and the text is then dropped.
  if (wmove(stdout_win, row, col) != ERR) {
    const std::string shown = visible_text(str, true);
    waddnstr(stdout_win, shown.data(), static_cast<int>(shown.size()));
  }
  refresh_shown(stdout_win);
}

void stdout_move(int row, int col) { wmove(stdout_win, row, col); }

void stdout_redraw() {
  touchwin(stdout_box_win);
  wnoutrefresh(stdout_box_win);
  touchwin(stdout_win);
  wnoutrefresh(stdout_win);
  if (!terminal_too_small()) doupdate();
}

std::string stdout_transcript() { return transcript; }
