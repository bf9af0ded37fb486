// The curses library, wide-character build. Only ui/ includes this.
#pragma once

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

// curses defines these as macros; Kinloom's own names must not collide.
#undef clear
#undef erase
#undef refresh
#undef move
#undef timeout
