// Tables of small report programs: each case is the body of a procedure
// main and the report output it must write, or a body that must fail with
// a message.
#pragma once

#include <string>
#include <vector>

#include "tests/interp/report_fixture.h"

class ProgramCases : public ReportTest {
 protected:
  struct Case {
    const char* body;    // the body of main
    const char* output;  // what it writes
  };
  void expect_cases(const std::vector<Case>& cases) {
    for (const Case& k : cases) {
      port.out.clear();
      EXPECT_TRUE(run(std::string("proc main() { ") + k.body + " }")) << k.body << "\n" << shown();
      EXPECT_EQ(output(), k.output) << k.body;
    }
  }
  // Runs body, which must fail showing message (and the trace).
  void expect_error(const std::string& body, const std::string& message) {
    port.out.clear();
    EXPECT_FALSE(run("proc main() { " + body + " }")) << body;
    EXPECT_NE(shown().find(message), std::string::npos) << body << "\n" << shown();
  }
};
