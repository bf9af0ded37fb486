// kinloom-batch DATABASE check: the whole database checked as a database
// engine checks its own (gedlib/db_check.h), read only.
#pragma once

// Checks the session's database: one line per problem on the
// standard-output window, then a summary on the message line. True when
// the database is sound.
bool check_command();
