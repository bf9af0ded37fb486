// Loading a file the way a newcomer does: Kinloom started on a database
// that does not exist yet, told to create it, and the file read in from
// the utilities menu.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "screen/terminal.h"

// With term started on a new database: creates it and loads file from the
// utilities menu, leaving the import's standard-output window on the
// screen, waiting for a key.
inline ::testing::AssertionResult create_and_import(Terminal& term, const std::string& file) {
  auto step = [&](const char* text) {
    return term.wait_for(text) ? ::testing::AssertionSuccess()
                               : ::testing::AssertionFailure() << "no \"" << text << "\":\n" << term.screen();
  };
  if (auto r = step("Do you want to create a database there?"); !r) return r;
  term.type("y");
  if (auto r = step("u  Miscellaneous utilities"); !r) return r;
  term.type("ur");
  if (auto r = step("enter file name:"); !r) return r;
  term.type(file);
  term.type(Terminal::enter);
  return step("Strike any key to continue.");
}
