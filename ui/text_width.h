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
