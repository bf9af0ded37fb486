// Running report programs: interp_main is the main menu's report command;
// interp_program reads a program and every file it includes (through
// KLPROGRAMS) and runs one of its procedures against the open database.
#pragma once

#include <string>
#include <vector>

#include "interp/value.h"

struct RunOptions {
  // The most statements and calls the run may take (0: no bound); past it
  // the program stops with an error. For fuzzing.
  long max_steps = 0;
};

// Asks "What is the name of the program?" and runs its procedure "main".
// True when the program was run successfully.
bool interp_main();
// Reads the program files ifiles (asks for one when there are none) and
// runs procedure proc with args bound to its parameters. Shows "The
// program was run successfully." or why it was not on the message line;
// true in the first case.
bool interp_program(const std::string& proc, const std::vector<Value>& args,
                    const std::vector<std::string>& ifiles, const RunOptions& opts = {});
