// A Kinloom session on a fixture database loaded from GEDCOM, for the
// screen tests of browsing: the real program in a pseudo-terminal, with
// helpers to type commands and answers and to read the display rows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/import_db.h"
#include "common/scratch_dir.h"
#include "screen/terminal.h"

inline constexpr const char* person_title = "Kinloom -- Person Browse Screen";
inline constexpr const char* family_title = "Kinloom -- Family Browse Screen";
inline constexpr const char* tandem_title = "Kinloom -- Tandem Browse Screen";
inline constexpr const char* twofam_title = "Kinloom -- Two Family Browse Screen";
inline constexpr const char* pedigree_title = "Kinloom -- Pedigree Browse Screen";
inline constexpr const char* list_title = "Kinloom -- List Browse Screen";
inline constexpr const char* main_title = "Kinloom -- Main Menu";

class BrowseSession : public testing::Test {
 protected:
  // Loads the GEDCOM text (or the file at path when from_file) into a new
  // database and starts Kinloom on it with the options given.
  void start(std::string_view ged, std::vector<std::string> options = {},
             bool from_file = false) {
    std::string why;
    const std::string db = dir / "db";
    const std::string file = from_file ? std::string(ged) : dir / "in.ged";
    if (!from_file) {
      std::FILE* fp = std::fopen(file.c_str(), "w");
      ASSERT_TRUE(fp);
      std::fwrite(ged.data(), 1, ged.size(), fp);
      std::fclose(fp);
    }
    ASSERT_TRUE(fixture::make_db(db, file, &why)) << why;
    std::vector<std::string> argv = {"kinloom"};
    for (auto& o : options) argv.push_back(o);
    argv.push_back(db);
    term = std::make_unique<Terminal>(argv, 24, 80, Terminal::Env{{"KLEDITOR", editor}});
    ASSERT_TRUE(term->wait_for(main_title)) << term->screen();
  }

  void TearDown() override {
    if (term && term->running()) {
      // Back to the main menu and out.
      for (int i = 0; i < 3 && !term->wait_for_row(22, main_title, 300); ++i) term->type("q");
      term->type("q");
      EXPECT_EQ(term->wait_exit(), 0) << term->screen();
    }
  }

  // Types keys and waits until title is on the message line.
  ::testing::AssertionResult keys(std::string_view k, std::string_view title) {
    term->type(k);
    if (term->wait_for_row(22, title) && term->wait_quiet())
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after " << k << " no " << title << ":\n"
                                         << term->screen();
  }
  // Types keys and waits until text is anywhere on the screen.
  ::testing::AssertionResult keys_then(std::string_view k, std::string_view text) {
    term->type(k);
    if (term->wait_for(text) && term->wait_quiet()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after " << k << " no " << text << ":\n"
                                         << term->screen();
  }
  // Types keys and waits until row r holds text.
  ::testing::AssertionResult keys_row(std::string_view k, int r, std::string_view text) {
    term->type(k);
    if (term->wait_for_row(r, text) && term->wait_quiet()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after " << k << " no " << text << " on row " << r
                                         << ":\n" << term->screen();
  }
  // Answers a person prompt (with Enter) and waits for title.
  ::testing::AssertionResult answer(std::string_view text, std::string_view title) {
    // "enter name, key, refn or list:" or, for naming a list, "enter name:"
    if (!term->wait_for("enter name"))
      return ::testing::AssertionFailure() << "no prompt:\n" << term->screen();
    return keys(std::string(text) + "\r", title);
  }
  // From the main menu, b and the answer.
  ::testing::AssertionResult browse_to(std::string_view name, std::string_view title) {
    auto r = keys_then("b", "Please identify person or persons to browse to.");
    if (!r) return r;
    return answer(name, title);
  }

  // t on the family screen, the second family named through a spouse
  // (confirmed, since one person is found; a spouse of one family) or,
  // when spouse is empty, through the child.
  ::testing::AssertionResult second_family(std::string_view spouse, std::string_view child = "") {
    auto r = keys_then("t", "Identify spouse/parent in second family, if known.");
    if (r) r = answer(spouse, "");
    if (r && spouse.empty()) r = keys_then("", "Identify child in second family.");
    if (r && spouse.empty()) r = answer(child, "");
    if (r) r = keys_then("", "Is this the person?  Select if so.");
    if (r) r = keys("i", twofam_title);
    return r;
  }

  // Columns 1 to 78 of row r (inside the box), trailing blanks removed.
  std::string content(int r) const {
    std::string s = term->text_at(r, 1, 78);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  std::vector<std::string> contents(int first, int last) const {
    std::vector<std::string> out;
    for (int r = first; r <= last; ++r) out.push_back(content(r));
    return out;
  }
  // The message line's text (columns 2 to 78), trailing blanks removed.
  std::string message_line() const {
    std::string s = term->text_at(22, 2, 77);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  ScratchDir dir;
  std::unique_ptr<Terminal> term;
  // The editor command (KLEDITOR) of the sessions started.
  std::string editor = "true";
};

using Rows = std::vector<std::string>;
