/*
 * Defines the process-wide settings, with keyflag alone starting at 1 and the strings starting
 * empty, and reads environment variables with a fallback.
 */
#include "support/session.h"

#include <cstdlib>

int alloclog = 0;
int keyflag = 1;
int readonly = 0;
int writeable = 0;
int forceopen = 0;
int alldone = 0;

std::string btreepath;
std::string readpath;
std::string kldatabases;
std::string editfile;
std::string editstr;
std::string klprograms;
std::string klreports;
std::string klarchives;

std::string env_or(const char* name, const char* dflt) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : std::string(dflt);
}
