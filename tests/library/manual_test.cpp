// The manual pages: they format without a warning, and they describe every
// option, command and environment variable that the programs' own --help
// names.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "library_fixture.h"

namespace {

using library::Result;

std::string page(const std::string& name) { return std::string(KL_SOURCE_DIR) + "/docs/man/" + name; }

// The page as man shows it on a terminal of 80 columns, without the
// emphasis (so that words can be searched for).
std::string formatted(const std::string& name, std::string* warnings) {
  ScratchDir d;
  Result r = library::run("/bin/sh",
                       {"-c", "MANWIDTH=80 LC_ALL=C.UTF-8 groff -man -ww -Tutf8 -P-cbou " +
                                  library::quoted(page(name))},
                       d.path());
  *warnings = r.err;
  EXPECT_EQ(r.code, 0) << r.err;
  return r.out;
}

// Words of the help text that look like NAME (capitals) or -x.
std::set<std::string> matches(const std::string& text, const std::string& pattern) {
  std::set<std::string> out;
  std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.insert((*it)[1]);
  return out;
}

struct Manual {
  const char* page;
  const char* program;
  std::vector<std::string> sections;
};

void PrintTo(const Manual& m, std::ostream* os) { *os << m.page; }

class Manuals : public ::testing::TestWithParam<Manual> {};

TEST_P(Manuals, FormatCleanlyAndDescribeWhatHelpNames) {
  const Manual& m = GetParam();
  std::string warnings;
  std::string text = formatted(m.page, &warnings);
  EXPECT_EQ(warnings, "") << m.page;
  for (const std::string& s : m.sections) EXPECT_NE(text.find("\n" + s + "\n"), std::string::npos) << s;

  ScratchDir d;
  Result help = library::run(library::built(m.program), {"--help"}, d.path());
  ASSERT_EQ(help.code, 0);
  // Every option letter, environment variable and command of the help.
  for (const std::string& opt : matches(help.out, R"(\n  (-[a-z]) )"))
    EXPECT_TRUE(std::regex_search(text, std::regex("\n       " + opt + "[ \n]"))) << "option " << opt;
  for (const std::string& var : matches(help.out, R"(\b(KL[A-Z]+|EDITOR)\b)"))
    EXPECT_NE(text.find(var), std::string::npos) << "variable " << var;
  for (const std::string& cmd : matches(help.out, R"(kinloom-batch DATABASE ([a-z]+))"))
    EXPECT_NE(text.find("\n       " + cmd), std::string::npos) << "command " << cmd;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, Manuals,
    ::testing::Values(Manual{"kinloom.1", "kinloom",
                             {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "OPERANDS", "ENVIRONMENT",
                              "FILES", "EXIT STATUS", "EXAMPLES", "SEE ALSO"}},
                      Manual{"kinloom-batch.1", "kinloom-batch",
                             {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPERANDS", "ENVIRONMENT",
                              "FILES", "EXIT STATUS", "EXAMPLES", "SEE ALSO"}}),
    [](const auto& info) { return std::string(info.param.program == std::string("kinloom") ? "Kinloom" : "Batch"); });

}  // namespace
