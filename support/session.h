// The session's process-wide settings: set at start-up from the command
// line and the environment, read everywhere.
#pragma once

#include <string>

extern int alloclog;   // -a: log every allocation and release
extern int keyflag;    // show record keys in lists and displays; -k clears it
extern int readonly;   // -r asks for read access; after the open: may only read
extern int writeable;  // -w: the user insists on write access
extern int forceopen;  // -f: reset the reader/writer count before opening
extern int alldone;    // set by the main menu's quit command

extern std::string btreepath;   // the database name as given or typed
extern std::string readpath;    // the directory actually opened
extern std::string kldatabases; // KLDATABASES, or "."
extern std::string editfile;    // the scratch file through which records are edited
extern std::string editstr;     // the editor command line
extern std::string klprograms;  // KLPROGRAMS, or "." and the report library
extern std::string klreports;   // KLREPORTS, or "."
extern std::string klarchives;  // KLARCHIVES, or "."

inline constexpr const char* version = "3.0.2";

// The value of an environment variable, or dflt when it is unset or empty.
std::string env_or(const char* name, const char* dflt);
