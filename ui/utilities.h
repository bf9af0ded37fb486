// The small utilities of the utilities menu, which report on the database
// on the message line.
#pragma once

// "Database `PATH' contains (nP, nF, nS, nE, nX) records."
void show_database_stats();
// Asks for a person and shows "KEY - NAME" with the person's own key.
void key_util();
// Asks for a person's key (with or without its I) and shows "KEY - NAME",
// or that no one has that key.
void who_is_he_she();
