// Pop-up list choosers over display strings. A list of n entries uses
// choose_win(n); up to ten entries show at a time, the current one marked
// with '>'; j and k move, i selects, q quits.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The plain chooser: the whole window is redrawn on every pass. The index
// chosen, or -1 on quit.
int ui_choose_from_list(std::string_view ttl, const std::vector<std::string>& items);
// The chooser of one record from a sequence: the frame is drawn once and
// the entries on every pass. The index chosen, or -1 on quit (at once,
// with no window, for an empty list).
int ui_choose_one_from_list(std::string_view ttl, const std::vector<std::string>& items);
// The chooser in which d deletes the current entry (on_delete is told its
// index, then it is removed from items) and i accepts the rest. True when
// the user accepted; false on quit, when every entry was deleted, or at
// once for an empty list.
bool ui_choose_list_with_delete(std::string_view ttl, std::vector<std::string>& items,
                                const std::function<void(int)>& on_delete);
