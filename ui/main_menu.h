// The main menu and its five sub-menus. One pass of main_menu paints the
// main screen when needed, reads one command key and runs its operation
// to completion; each sub-menu pops up over the main screen, reads one
// key and runs that key's operation. Keys whose operations Kinloom does
// not have yet return to the main menu.
#pragma once

void main_menu();

void add_menu();    // persons, families, children, spouses
void del_menu();    // children, spouses, persons
void trans_menu();  // the six character translation tables
void utils_menu();  // GEDCOM files, statistics, keys, the value tables
void extra_menu();  // source, event and other records
