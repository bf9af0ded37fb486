/*
 * Runs check_database on the session's database, writes each problem's text as one window line,
 * then sums up the counts in a message; an empty problem list means sound.
 */
#include "app/batch_check.h"

#include "gedlib/db_check.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/user_port.h"

bool check_command() {
  DbCheckCounts counts;
  const std::vector<DbProblem> problems = check_database(&counts);
  for (const DbProblem& p : problems) stdout_printf("%s\n", p.text.c_str());
  if (problems.empty())
    mprintf(chksnd, btreepath.c_str(), counts.records, counts.index_records);
  else
    mprintf(chkprn, btreepath.c_str(), static_cast<int>(problems.size()), counts.records,
            counts.index_records);
  return problems.empty();
}
