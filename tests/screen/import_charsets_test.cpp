// A file in ANSEL loaded from the utilities menu shows its letters right
// on the person screen.
#include <gtest/gtest.h>

#include <string>

#include "common/scratch_dir.h"
#include "screen/menu_import.h"
#include "screen/terminal.h"

namespace {

TEST(ImportCharsets, AnAnselFileShowsItsLettersOnThePersonScreen) {
  ScratchDir dir;
  Terminal term({"kinloom", dir / "db"});
  ASSERT_TRUE(create_and_import(term, KL_SOURCE_DIR "/tests/gedcom/data/charsets-ansel.ged"));
  term.type(" ");
  ASSERT_TRUE(term.wait_for("Added (8P, 0F, 0S, 0E, 0X) records")) << term.screen();
  // The fifth person of the file: "\xDE\xE2orunn /Gu\xBAmundsd\xE2ottir/" in ANSEL.
  term.type("b");
  ASSERT_TRUE(term.wait_for("Please identify person or persons to browse to.")) << term.screen();
  term.type("I5");
  term.type(Terminal::enter);
  ASSERT_TRUE(term.wait_for("  born: Reykjav\u00EDk")) << term.screen();
  EXPECT_NE(term.screen().find("person: \u00DE\u00F3runn "), std::string::npos) << term.screen();
  term.type("q");
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

}  // namespace
