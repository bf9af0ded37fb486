// cmake --install into a fresh prefix: the programs, the manual pages, the
// report library and the documents land where a Debian user looks for
// them, and the installed programs find the installed library by a
// program's name alone, without KLPROGRAMS, from any directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ged_facts.h"
#include "library_fixture.h"

namespace {

namespace fs = std::filesystem;
using library::Result;

TEST(Install, PutsEverythingInPlaceAndTheInstalledProgramsFindTheLibrary) {
  ScratchDir prefix, elsewhere;
  Result inst = library::run(KL_CMAKE_COMMAND, {"--install", KL_BINARY_DIR, "--prefix", prefix.path()}, elsewhere.path());
  ASSERT_EQ(inst.code, 0) << inst.out << inst.err;

  for (const char* file : {"bin/kinloom", "bin/kinloom-batch", "share/man/man1/kinloom.1",
                           "share/man/man1/kinloom-batch.1", "share/doc/kinloom/README.md",
                           "share/doc/kinloom/report-language.md", "share/doc/kinloom/examples/harrow-family.ged"})
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
  EXPECT_EQ(fs::status(prefix / "bin/kinloom").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  for (const auto& e : fs::directory_iterator(std::string(KL_SOURCE_DIR) + "/reports"))
    EXPECT_TRUE(fs::is_regular_file(prefix / ("share/kinloom/reports/" + e.path().filename().string())))
        << e.path().filename();

  // man finds the pages in the prefix's manual directory.
  Result man = library::run("/usr/bin/man", {"-M", prefix / "share/man", "-w", "kinloom-batch"}, elsewhere.path());
  EXPECT_EQ(man.out, prefix / "share/man/man1/kinloom-batch.1\n") << man.err;

  // The installed kinloom-batch, run from another directory, loads the
  // example file and runs a report of the installed library by its name.
  std::string batch = prefix / "bin/kinloom-batch";
  std::string sample = prefix / "share/doc/kinloom/examples/harrow-family.ged";
  library::Database db(sample, batch);
  ASSERT_TRUE(db.loaded) << db.why;
  facts::File f(sample);
  Result r = db.report("ahnentafel", "I1\n1\n3\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(library::lines_of(r.out).at(0),
            "Ancestors of " + facts::display_name(f.persons.at(f.person_order.at(0)).name) + " (I1), 3 generations");

  // A program that only the installed library holds is found too.
  write_file(prefix / "share/kinloom/reports/probe", "proc main() { \"installed library\\n\" }\n");
  r = db.report("probe", "");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "installed library\n");

  Result help = library::run(prefix / "bin/kinloom", {"--help"}, elsewhere.path());
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: kinloom ", 0), 0u);
}

}  // namespace
