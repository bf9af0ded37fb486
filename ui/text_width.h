// Widths of UTF-8 text on the terminal, and cutting text to a width
// without splitting a character. Names in a database are UTF-8; each
// character takes the columns the locale gives it (most one, some East
// Asian characters two, combining marks none). Bytes that are not valid
// UTF-8 count one column each.
#pragma once

#include <string>
#include <string_view>

// The number of terminal columns text takes.
int text_width(std::string_view text);
// The longest leading part of text that fits in width columns; never ends
// inside a character, and keeps combining marks with their base.
std::string cut_to_width(std::string_view text, int width);
// The longest trailing part of text that fits in width columns.
std::string tail_to_width(std::string_view text, int width);
// text with every control character shown as one visible character of
// its own, so that a value holding one cannot move the cursor or take
// other columns than it is counted for: a tab as a blank, the others as
// their control pictures (U+2400 ...) in a UTF-8 locale, else as '?'.
// Newlines stay when keep_newlines is set (text that runs over lines).
std::string visible_text(std::string_view text, bool keep_newlines = false);
