// Where Kinloom's own report programs are found: the default search path
// for report programs when KLPROGRAMS is not set.
#pragma once

#include <string>

// The current directory, then the report library beside the running
// program (share/kinloom/reports of its installation, found from the
// program's own directory, so that an installation moved to another
// prefix still finds it), then the library of the prefix Kinloom was
// built for. In the build tree the library beside the program is the
// project's reports/ folder.
std::string default_programs_path();
