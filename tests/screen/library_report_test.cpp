// A program of Kinloom's report library run from main-menu r by its name
// alone (KLPROGRAMS not set): its questions answered on the screen, the
// output file asked for, the report written.
#include <gtest/gtest.h>

#include <string>

#include "common/import_db.h"
#include "common/scratch_dir.h"
#include "screen/terminal.h"

namespace {

TEST(LibraryReportScreen, AhnentafelFromTheMenuByItsName) {
  ScratchDir dir;
  std::string why;
  ASSERT_TRUE(fixture::make_db(dir / "db", std::string(KL_SOURCE_DIR) + "/samples/harrow-family.ged", &why)) << why;
  // An empty KLPROGRAMS counts as not set.
  Terminal term({"kinloom", dir / "db"}, 24, 80,
                {{"KLEDITOR", "true"}, {"KLPROGRAMS", ""}, {"KLREPORTS", dir.path()}}, dir.path());
  ASSERT_TRUE(term.wait_for("Kinloom -- Main Menu")) << term.screen();
  term.type("r");
  ASSERT_TRUE(term.wait_for("What is the name of the program?")) << term.screen();
  term.type("ahnentafel\r");
  ASSERT_TRUE(term.wait_for("Whose ancestors?")) << term.screen();
  term.type("I8\r");
  ASSERT_TRUE(term.wait_for("Is this the person?")) << term.screen();
  term.type("\r");
  ASSERT_TRUE(term.wait_for("How many generations")) << term.screen();
  term.type("3\r");
  ASSERT_TRUE(term.wait_for("What is the name of the output file?")) << term.screen();
  term.type("erik.txt\r");
  ASSERT_TRUE(term.wait_for("The program was run successfully.")) << term.screen();
  std::string out = read_file(dir / "erik.txt");
  EXPECT_EQ(out.rfind("Ancestors of Erik Thomas HARROW (I8), 3 generations\n", 0), 0u) << out;
  for (const char* entry : {"\n2. William Thomas HARROW (I3)\n", "\n3. Åsa Kristina LINDQVIST (I6)\n",
                            "\n4. Thomas Edward HARROW (I1)\n", "\n5. Margaret Ann COLE (I2)\n"})
    EXPECT_NE(out.find(entry), std::string::npos) << entry << out;
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

}  // namespace
