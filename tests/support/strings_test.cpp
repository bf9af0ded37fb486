/*
 * Checks the text helpers: character classes, case and trimming, file names and search paths,
 * formatting, and error texts. Several return an optional, where no value means that the input was
 * refused, not that the result is empty. The search tests use real scratch directories, and the
 * home directory test changes the environment and puts it back.
 */
#include "support/strings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "common/scratch_dir.h"

TEST(Strings, CharacterClasses) {
  EXPECT_EQ(chartype('\t'), ' ');
  EXPECT_EQ(chartype('\r'), ' ');
  EXPECT_EQ(chartype('7'), '0');
  EXPECT_EQ(chartype('Q'), 'a');
  EXPECT_EQ(chartype('#'), '#');
  EXPECT_EQ(chartype(0xE9), 0xE9);  // classes are ASCII only
  EXPECT_FALSE(iswhite('\f'));
  // Empty text has no character that is not a digit, so it counts as numeric; a null pointer does
  // not.
  EXPECT_TRUE(isnumeric(""));
  EXPECT_FALSE(isnumeric("12a"));
  EXPECT_FALSE(isnumeric(nullptr));
  EXPECT_EQ(kl_toupper(0xE9), 0xE9);
}

TEST(Strings, CaseAndTrim) {
  EXPECT_EQ(capitalize("mARY"), "Mary");
  EXPECT_EQ(upper("abc-Z"), "ABC-Z");
  EXPECT_EQ(trim("abcdef", 3).value(), "abc");
  EXPECT_EQ(trim("abcdef", -1).value(), "");
  EXPECT_EQ(trim("abc", 99).value(), "abc");
  EXPECT_EQ(trim(std::string(512, 'x'), 600).value().size(), 512u);
  // The limit of 512 is on the input, not the result: 513 characters are refused even when only 3
  // are wanted.
  EXPECT_FALSE(trim(std::string(513, 'x'), 3).has_value());
}

TEST(Strings, LastPathName) {
  EXPECT_EQ(lastpathname("/usr/local/").value(), "local");
  EXPECT_EQ(lastpathname("name").value(), "name");
  EXPECT_FALSE(lastpathname("").has_value());
}

TEST(Strings, FilePathSearch) {
  ScratchDir a, b;
  write_file(b / "x", "");
  write_file(a / "y", "");
  EXPECT_EQ(filepath("x", "r", "").value(), "x");
  // A name that starts with ./ is returned as it is, without a search, although b holds an x.
  EXPECT_EQ(filepath("./x", "r", a.path() + ":" + b.path()).value(), "./x");
  EXPECT_EQ(filepath("x", "r", a.path() + ":" + b.path()).value(), b / "x");
  // A name found nowhere comes back unchanged, so a returned value does not show that the file
  // exists.
  EXPECT_EQ(filepath("z", "r", a.path() + ":" + b.path()).value(), "z");
  // An empty component ends the search: only the first directory is tried.
  EXPECT_EQ(filepath("x", "r", a.path() + "::" + b.path()).value(), "x");
  EXPECT_EQ(filepath("y", "r", a.path() + "::" + b.path()).value(), a / "y");
  EXPECT_FALSE(filepath("", "r", a.path()).has_value());
  // A long search path is searched whole: its last directory counts too.
  const std::string far = std::string(120, 'p') + ":" + std::string(60, 'q') + ":" + b.path();
  // The first two directories take 182 characters with their colons, before the one that holds x.
  EXPECT_EQ(filepath("x", "r", far).value(), b / "x");
  EXPECT_TRUE(fopenpath("x", "r", a.path() + ":" + b.path()) != nullptr);
  EXPECT_TRUE(fopenpath("z", "r", a.path()) == nullptr);
}

TEST(Strings, Printf) {
  EXPECT_EQ(strprintf("%s-%d", "a", 5), "a-5");
  EXPECT_EQ(strprintf("%s", std::string(2000, 'q').c_str()).size(), 2000u);
}

TEST(Strings, HomeDirectoryAtTheStartOfATypedName) {
  const char* old = std::getenv("HOME");
  // Copied because setenv may invalidate the pointer from getenv; afterwards old only tells
  // whether HOME was set at all.
  std::string saved = old ? old : "";
  struct Case {
    const char* home;
    const char* name;
    const char* want;
  };
  // Only a leading "~/" is replaced, and a slash at the end of HOME is not doubled.
  for (const Case& c : {Case{"/home/ann", "~/x.ged", "/home/ann/x.ged"},
                        Case{"/home/ann/", "~/a/b", "/home/ann/a/b"},
                        Case{"/home/ann", "~", "~"},
                        Case{"/home/ann", "~bob/x", "~bob/x"},
                        Case{"/home/ann", "x/~/y", "x/~/y"},
                        Case{"/home/ann", "", ""}}) {
    setenv("HOME", c.home, 1);
    EXPECT_EQ(expand_home(c.name), c.want) << c.home << " " << c.name;
  }
  if (old) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");
}

TEST(Strings, ReasonBeforeTheFullStop) {
  // The reason goes inside the sentence when the text ends with a full stop, and simply at the end
  // when it does not.
  EXPECT_EQ(with_reason("Could not open file x.", ENOENT),
            "Could not open file x (No such file or directory).");
  EXPECT_EQ(with_reason("Could not open file x", EACCES),
            "Could not open file x (Permission denied)");
}
