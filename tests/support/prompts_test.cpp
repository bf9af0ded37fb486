/*
 * Checks how typed answers become numbers, decisions and open files. A scripted port takes the
 * user's place: it hands out the queued answers in order and records prompts and messages, so a
 * test can count how often a question was put.
 */
#include <gtest/gtest.h>

#include "common/scratch_dir.h"
#include "common/scripted_port.h"
#include "support/user_port.h"

TEST(Prompts, IntegerAnswers) {
  struct Case { const char* answer; bool ok; int value; };
  // Blanks may surround the number or follow the minus sign, but not part the digits.
  const Case cases[] = {
      {"42", true, 42},   {"  7  ", true, 7}, {"-3", true, -3}, {"-   12", true, -12},
      {"", false, 0},     {"1 2", false, 0},  {"x", false, 0},  {"-", false, 0},
      {"12a", false, 0},  {" - ", false, 0},
  };
  for (const auto& c : cases) {
    int v = 0;
    EXPECT_EQ(parse_int_answer(c.answer, &v), c.ok) << c.answer;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.answer;
    }
  }
}

TEST(Prompts, AskForIntRepeatsUntilANumber) {
  ScriptedPort port;
  // Three answers are refused and the fourth gives -5, hence four prompts.
  port.answers = {"", "1 2", "-", " - 5 "};
  EXPECT_EQ(ask_for_int("How many?"), -5);
  EXPECT_EQ(port.prompts.size(), 4u);
}

TEST(Prompts, YesOrNo) {
  ScriptedPort port;
  port.answers = {"x", "Y", "n"};
  EXPECT_TRUE(ask_yes_or_no("Sure?"));
  EXPECT_FALSE(ask_yes_or_no_msg("Note", "Sure?"));
  EXPECT_EQ(port.messages.back(), "Note");
}

TEST(Prompts, AskForFile) {
  ScratchDir dir;
  write_file(dir / "here.ged", "0 HEAD\n");
  ScriptedPort port;
  // Each call uses one answer: an empty one gives up silently, a missing file gives a message, and
  // the last opens, with name kept as typed and opened holding the full path.
  port.answers = {"", "missing.ged", "here.ged"};
  std::string name;
  EXPECT_EQ(ask_for_file("r", "File?", &name, dir.path()), nullptr);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(ask_for_file("r", "File?", &name, dir.path()), nullptr);
  EXPECT_EQ(port.messages.back(), "Could not open file missing.ged (No such file or directory).");
  std::string opened;
  EXPECT_NE(ask_for_file("r", "File?", &name, dir.path(), &opened), nullptr);
  EXPECT_EQ(name, "here.ged");
  EXPECT_EQ(opened, dir / "here.ged");
}

TEST(Prompts, MessagesAreCutTo149) {
  ScriptedPort port;
  mprintf("%s", std::string(300, 'm').c_str());
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].size(), 149u);
}
