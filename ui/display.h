// The contents of the browse screens: the lines that show a person, a
// family, a pedigree and a list of persons, and the drawing of those lines
// into the display rows of main_win (the frames and menus are the screens'
// own, ui/screens.h).
//
// Every line is built as text first, so the displays can be produced and
// checked without a terminal: the *_rows functions give the rows exactly
// as they appear from column 1 of main_win, and the show_* functions only
// clear their rows, redraw the right border and write those texts.
//
// Names and event texts go through the internal-to-display translation
// table. Every cut keeps whole UTF-8 characters; the rows are then cut to
// the columns left of the right border.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "gedlib/indiseq.h"
#include "gedlib/node.h"

// ---------------------------------------------------------------------
// Line buffers, rebuilt by init_display_indi and init_display_fam.

extern std::string Spers;   // person line
extern std::string Sbirt;   // person's birth (or christening) line
extern std::string Sdeat;   // person's death (or burial) line
extern std::string Sfath;   // person's father line
extern std::string Smoth;   // person's mother line
extern std::string Shusb;   // family's father (husband) line
extern std::string Shbirt;  // husband's birth line
extern std::string Shdeat;  // husband's death line
extern std::string Swife;   // family's mother (wife) line
extern std::string Swbirt;  // wife's birth line
extern std::string Swdeat;  // wife's death line
extern std::string Smarr;   // family's marriage line
// Spouse and child lines: at most MAXOTHERS; Solen of them are in use.
inline constexpr int MAXOTHERS = 30;
extern std::array<std::string, MAXOTHERS> Sothers;
extern int Solen;

// Fills Spers ... Smoth and the spouse and child lines of a person: for
// each family in which the person is a spouse, the spouse line (when the
// family has a spouse for the person) and then a line for each child.
// A null person is a fatal stop.
void init_display_indi(NODE pers);
// Fills Shusb ... Smarr and the child lines of a family. A null family is
// a fatal stop.
void init_display_fam(NODE fam);

// ---------------------------------------------------------------------
// Texts used across the interface

// One-line summary of a person for a parent, spouse or child line: name,
// one event (with a family: its marriage, else the birth or christening of
// its first child, else the person's own events; without: birth or
// christening, and death or burial), then the identifier in parentheses;
// at most 66 characters. "" for a null person.
std::string person_display(NODE indi, NODE fam);
// One pedigree entry: "------------" for a missing person; otherwise the
// name (at most len characters) with the years of birth and death, and
// the identifier unless identifiers are turned off (-k).
std::string indi_to_ped_fix(NODE indi, int len);

// ---------------------------------------------------------------------
// Rows as they appear on the screen, from column 1 of main_win (the
// pedigree and the list include their leading blanks and marks).

// The person's five lines and then at most hgt - 5 spouse and child lines.
std::vector<std::string> person_rows(NODE pers, int hgt);
// The family's seven lines and at most hgt - 7 child lines.
std::vector<std::string> long_family_rows(NODE fam, int hgt);
// Five of the family's lines (father, his birth, mother, her birth,
// marriage) and at most hgt - 5 child lines.
std::vector<std::string> short_family_rows(NODE fam, int hgt);
// The fifteen rows of the pedigree: great-grandparents, grandparents and
// parents of the father's side, the person, then the mother's side.
std::vector<std::string> pedigree_rows(NODE indi);
// The rows of the list area (rows 8 to 20 left of the list screen's rule):
// at most 13 elements from top, the marked one with 'x' in column 2 and
// the current one with '>' in column 3.
std::vector<std::string> list_rows(INDISEQ seq, int top, int cur, int mark);

// ---------------------------------------------------------------------
// Drawing into main_win. Each clears its rows from column 1 to the end,
// redraws the right border and writes its rows from column 1.

void show_person(NODE pers, int row, int hgt);
void show_long_family(NODE fam, int row, int hgt);
void show_short_family(NODE fam, int row, int hgt);
// Rows 1 to 15.
void show_pedigree(NODE indi);
// The list area (rows 8 to 20, columns 1 to 49) and, above it in rows 1
// to 6, the current person.
void show_list(INDISEQ seq, int top, int cur, int mark);

// Rows of the list area and how many elements it shows.
inline constexpr int LIST_FIRST_ROW = 8;
inline constexpr int LIST_ROWS = 13;
