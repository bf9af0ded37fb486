// The main menu: one pass paints the main screen when needed, reads one
// command key and runs its operation.
#pragma once

void main_menu();
