// The validation pass: what each kind of problem logs, with its line
// numbers and labels; the counter rows; when "err.log" is written.
#include <gtest/gtest.h>

#include <string>

#include "gedcom/validate.h"
#include "gedcom_fixture.h"

namespace {

using namespace std::string_literals;

// The checks as they stand without mending: every problem of a file is an
// error or a warning of its own.
class Validate : public GedcomTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, so that turning mending off is the last word on the setting.
    // The table of mended cases further down runs on the plain base fixture and never passes
    // through here.
    GedcomTest::SetUp();
    set_import_mending(false);
  }
  // Validates text; the result.
  bool check(const std::string& text) {
    // The text goes through a real file because validate_gedcom reads from a FILE pointer. Each
    // call writes the same name again, so a test may call check several times and only the newest
    // text is read.
    write_file(path("v.ged"), text);
    FilePtr fp(std::fopen(path("v.ged").c_str(), "r"));
    return validate_gedcom(fp.get());
  }
};

// One row of either table in this file. In both tables a row with ok true logs nothing or only
// warnings, while a row with ok false has at least one error in its log.
struct Case {
  const char* name;
  // A std::string and not a char pointer, because some texts hold NUL characters and must keep
  // their full length. Those literals carry the s suffix; without it the text would end at its
  // first NUL.
  std::string text;
  bool ok;
  std::string log;  // "" when no log is written
};

const Case cases[] = {
    {"clean file, header pointers ignored",
     "0 HEAD\n1 SOUR X\n1 SUBM @U1@\n2 NOTE @U2@\n0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n"
     "1 FAMS @F1@\n0 @I2@ INDI\n1 NAME Mary /Jones/\n1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n"
     "1 WIFE @I2@\n0 TRLR\n",
     true, ""},
    {"two father links are a warning",
     "0 @I1@ INDI\n1 NAME A /B/\n1 FATH @I2@\n1 FATH @I3@\n0 @I2@ INDI\n1 NAME C /B/\n"
     "0 @I3@ INDI\n1 NAME D /B/\n0 TRLR\n",
     true, "Warning: Line 1: Person I1 has multiple father links.\n"},
    {"five husbands are one warning",
     "0 @I1@ INDI\n1 NAME A /B/\n0 @F1@ FAM\n1 HUSB @I1@\n1 HUSB @I1@\n1 HUSB @I1@\n1 HUSB @I1@\n"
     "1 HUSB @I1@\n1 WIFE @I1@\n0 TRLR\n",
     true, "Warning: Line 3: Family F1 has multiple husband links.\n"},
    {"two mother links are a warning",
     "0 @I2@ INDI\n1 NAME C /B/\n0 @I1@ INDI\n1 NAME A /B/\n1 MOTH @I2@\n1 MOTH @I2@\n0 TRLR\n",
     true, "Warning: Line 3: Person I1 has multiple mother links.\n"},
    {"husband never defined",
     "0 @F1@ FAM\n1 HUSB @I9@\n0 TRLR\n", false,
     "Error: Person I9 is referred to but not defined.\n"},
    {"family never defined", "0 @I1@ INDI\n1 NAME A /B/\n1 FAMC @F9@\n0 TRLR\n", false,
     "Error: Family F9 is referred to but not defined.\n"},
    {"family link to a person's label is found through the reference, at line 0",
     "0 @I1@ INDI\n1 NAME A /B/\n1 FAMS @I1@\n0 TRLR\n", false,
     "Error: Line 0: Family I1 has an incorrect key.\n"},
    {"a person that is also a family",
     "0 @X1@ INDI\n1 NAME A /B/\n0 @X1@ FAM\n1 HUSB @X1@\n0 TRLR\n", false,
     "Error: Line 3: Family X1 has an incorrect key.\n"},
    {"a child link to a source",
     "0 @S1@ SOUR\n0 @F1@ FAM\n1 CHIL @S1@\n0 TRLR\n", false,
     "Error: Line 0: Person S1 has an incorrect key.\n"},
    {"the same label twice",
     "0 @I1@ INDI\n1 NAME A /B/\n0 @I1@ INDI\n1 NAME C /D/\n0 @S1@ SOUR\n0 @S1@ SOUR\n"
     "0 @N1@ NOTE\n0 @N1@ NOTE\n0 @F1@ FAM\n1 CHIL @I1@\n0 @F1@ FAM\n0 @E1@ EVEN\n0 @E1@ EVEN\n"
     "0 TRLR\n",
     false,
     "Error: Lines 1 and 3: Person I1 is multiply defined.\n"
     "Error: Lines 5 and 6: Source S1 is multiply defined.\n"
     "Error: Lines 7 and 8: Record N1 is multiply defined.\n"
     "Error: Lines 9 and 11: Family F1 is multiply defined.\n"
     "Error: Lines 12 and 13: Event E1 is multiply defined.\n"},
    {"a person without a name", "0 @I1@ INDI\n1 SEX M\n0 TRLR\n", false,
     "Error: Line 1: Person defined here has no name.\n"},
    {"the last person of a file without a trailer is not checked for a name",
     "0 @I1@ INDI\n1 SEX M\n", true, ""},
    {"a level too deep", "0 @I1@ INDI\n1 NAME A /B/\n3 DATE x\n2 DATE y\n0 TRLR\n", false,
     "Error: Line 3: This line has a level number that is too large.\n"},
    {"a first line below level 0", "1 NOTE x\n0 TRLR\n", false,
     "Error: Line 1: This line has a level number that is too large.\n"},
    {"links without values",
     "0 @I1@ INDI\n1 NAME A /B/\n1 FAMC F1\n1 FAMS\n1 FATH x\n1 MOTH\n0 @F1@ FAM\n1 HUSB\n"
     "1 WIFE w\n1 CHIL @\n0 TRLR\n",
     false,
     "Error: Line 3: This FAMC line is missing a value field.\n"
     "Error: Line 4: This FAMS line is missing a value field.\n"
     "Warning: Line 5: This FATH line is missing a value field.\n"
     "Warning: Line 6: This MOTH line is missing a value field.\n"
     "Error: Line 8: This HUSB line is missing a value field.\n"
     "Error: Line 9: This WIFE line is missing a value field.\n"
     "Error: Line 10: This CHIL line is missing a value field.\n"},
    {"bad names leave an empty line in the log",
     "0 @I1@ INDI\n1 NAME A /B/ /C/\n1 NAME\n0 TRLR\n", false,
     "Error: Line 2: Bad NAME syntax.\n\nError: Line 3: Bad NAME syntax.\n\n"},
    {"records without keys",
     "0 INDI\n1 NAME A /B/\n0 FAM\n0 SOUR\n0 EVEN\n0 NOTE\n0 TRLR\n", false,
     "Error: Line 1: The person defined here has no key.\n"
     "Error: Line 3: The family defined here has no key.\n"
     "Error: Line 4: The source defined here has no key.\n"
     "Error: Line 5: The event defined here has no key.\n"
     "Error: Line 6: The record defined here has no key.\n"},
    {"references never defined, in creation order",
     "0 @I1@ INDI\n1 NAME A /B/\n1 SOUR @S1@\n2 NOTE @N1@\n0 @S2@ SOUR\n1 OBJE @X@\n"
     "2 CONT @S2@\n0 TRLR\n",
     false,
     "Error: Record S1 is referred to but not defined.\n"
     "Error: Record N1 is referred to but not defined.\n"
     "Error: Record X is referred to but not defined.\n"},
    {"values that are not pointers", "0 @I1@ INDI\n1 NAME A /B/\n1 NOTE @@\n1 NOTE @x\n"
     "1 NOTE a@b@\n0 TRLR\n", true, ""},
    {"several husbands and wives are warnings",
     "0 @F1@ FAM\n1 HUSB @I1@\n1 HUSB @I2@\n1 WIFE @I3@\n1 WIFE @I4@\n0 @I1@ INDI\n1 NAME A\n"
     "0 @I2@ INDI\n1 NAME B\n0 @I3@ INDI\n1 NAME C\n0 @I4@ INDI\n1 NAME D\n0 TRLR\n",
     true,
     "Warning: Line 1: Family F1 has multiple husband links.\n"
     "Warning: Line 1: Person F1 has multiple wife links.\n"},
    {"a line longer than any line may be",
     "0 @I1@ INDI\n1 NAME A /B/\n1 NOTE " + std::string(600, 'x') + "\n0 TRLR\n", false,
     "Error: Line 3: This line is too long.\n"},
    {"a line longer than the read buffer", "0 HEAD\n1 NOTE " + std::string(100000, 'y') + "\n",
     false, "Error: Line 2: This line is too long.\n"},
    {"lines the reader refuses",
     "0 HEAD\nX NOTE\n1\n1 @I1@\n0 @I1@INDI\n0 @@ INDI\n0 TRLR\n", false,
     "Error: Line 2: This line has no level number.\n"
     "Error: Line 3: This line is incomplete.\n"
     "Error: Line 4: This line is incomplete.\n"
     "Error: Line 5: This line needs white space before tag.\n"
     "Error: Line 6: This line has a bad link.\n"},
    {"a NUL character in a line",
     "0 @I1@ INDI\n1 NAME A /B/\n1 NOTE ab\0cd\n\n2 CONT \0\n0 TRLR\n"s, false,
     "Error: Line 3: This line contains a NUL character.\n"
     "Error: Line 5: This line contains a NUL character.\n"},
    {"a NUL in a blank line, a file of CR line ends", "0 HEAD\r\r\0\r0 TRLR\r\0"s,
     false,
     "Error: Line 3: This line contains a NUL character.\n"
     "Error: Line 5: This line contains a NUL character.\n"},
    {"a NUL after CR LF and LF CR line ends", "0 HEAD\r\n\n\r1 N \0\n"s, false,
     "Error: Line 3: This line contains a NUL character.\n"},
    {"an empty file", "", true, ""},
    {"text that looks like a pointer refers to nothing",
     "0 @I1@ INDI\n1 NAME @I9@\n1 NOTE x\n2 CONT @home@\n2 CONC @S9@\n1 BIRT\n2 PLAC @Here@\n"
     "0 @S1@ SOUR\n1 TITL @T@\n1 TEXT @U@\n0 TRLR\n",
     true, ""},
};

TEST_F(Validate, EachProblemIsLoggedWithItsLinesAndLabels) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A pass without problems does not touch the log, so the log of the row before would otherwise
    // be read as the result of this one.
    std::remove(path("err.log").c_str());
    EXPECT_EQ(check(c.text), c.ok);
    // The text alone cannot tell a log that was never written from one that was written empty, so
    // the existence of the file is checked on its own.
    EXPECT_EQ(has_errlog(), !c.log.empty());
    EXPECT_EQ(errlog(), c.log);
  }
}

// What mending makes of each problem it mends, and the problems it
// cannot mend without guessing, which refuse the file as before.
const Case mend_cases[] = {
    {"persons without names, the last one too",
     "0 @I1@ INDI\n1 SEX M\n0 @I2@ INDI\n1 NAME A /B/\n0 @I3@ INDI\n", true,
     "Warning: Line 1: Person defined here has no name; it was kept with an empty NAME line.\n"
     "Warning: Line 5: Person defined here has no name; it was kept with an empty NAME line.\n"},
    {"records without keys",
     "0 HEAD\n0 _EVDEF BIRT\n1 NAME x\n0 _ROOT\n0 INDI\n1 NAME A /B/\n0 TRLR\n", true,
     "Warning: Line 2: The record defined here has no key; it was kept under a new key.\n"
     "Warning: Line 4: The record defined here has no key; it was kept under a new key.\n"
     "Warning: Line 5: The record defined here has no key; it was kept under a new key.\n"},
    {"names of unusual syntax", "0 @I1@ INDI\n1 NAME Gerald R/Jr/Ford/\n1 NAME\n0 TRLR\n", true,
     "Warning: Line 2: Bad NAME syntax; the name was kept as written.\n"
     "Warning: Line 3: Bad NAME syntax; the name was kept as written.\n"},
    {"long lines", "0 @I1@ INDI\n1 NAME A /B/\n1 NOTE " + std::string(600, 'x') + "\n2 CONT " +
     std::string(100000, 'y') + "\n0 TRLR\n", true,
     "Warning: Line 3: This line is too long; the rest of its value was moved to CONC lines.\n"
     "Warning: Line 4: This line is too long; the rest of its value was moved to CONC lines.\n"},
    {"a long line without a place to cut it",
     "0 @I1@ INDI\n1 NAME A /B/\n1 NOTE a" + std::string(600, ' ') + "b\n0 @" +
     std::string(600, 'L') + "@ NOTE\n0 TRLR\n", false,
     "Error: Line 3: This line is too long.\n"
     "Error: Line 4: This line is too long.\n"},
    {"pointers to no record go with the lines below them",
     "0 HEAD\n1 SUBM @VOID@\n0 @I1@ INDI\n1 NAME A /B/\n1 FAMC @VOID@\n2 PEDI birth\n"
     "2 SOUR @S9@\n3 PAGE 1\n1 ASSO @VOID@\n1 SOUR @S1@\n0 @F1@ FAM\n1 HUSB @VOID@\n"
     "1 CHIL @I1@\n0 @S1@ SOUR\n0 TRLR\n",
     true,
     "Warning: Line 5: This FAMC line points to no record (@VOID@); it was taken out with its sub-lines.\n"
     "Warning: Line 9: This ASSO line points to no record (@VOID@); it was taken out with its sub-lines.\n"
     "Warning: Line 12: This HUSB line points to no record (@VOID@); it was taken out with its "
     "sub-lines.\n"},
    {"what cannot be mended without guessing",
     "0 @I1@ INDI\n1 NAME A\n3 DATE x\nNAME y\n1 FAMS @F9@\n0 @I1@ INDI\n1 NAME C\n0 TRLR\n",
     false,
     "Error: Line 3: This line has a level number that is too large.\n"
     "Error: Line 4: This line has no level number.\n"
     "Error: Lines 1 and 6: Person I1 is multiply defined.\n"
     "Error: Family F9 is referred to but not defined.\n"},
};

using Mending = GedcomTest;

// The rows need no check that a log exists, since each of them expects at least one message. The
// part after the loop looks at the element table that the last pass left behind, which the log
// does not show.
TEST_F(Mending, WarnsOfWhatItDidAndRefusesWhatItCannotMend) {
  for (const Case& c : mend_cases) {
    SCOPED_TRACE(c.name);
    std::remove(path("err.log").c_str());
    write_file(path("v.ged"), c.text);
    FilePtr fp(std::fopen(path("v.ged").c_str(), "r"));
    EXPECT_EQ(validate_gedcom(fp.get()), c.ok);
    EXPECT_EQ(errlog(), c.log);
  }
  // The records without keys have labels of their own, of their kinds.
  write_file(path("v.ged"), "0 _ROOT\n0 INDI\n1 NAME A\n0 TRLR\n");
  // This hides the fp of the loop, which is already out of scope, and the pass it feeds replaces
  // the labels of the last row.
  FilePtr fp(std::fopen(path("v.ged").c_str(), "r"));
  ASSERT_TRUE(validate_gedcom(fp.get()));
  int other = xref_to_index(keyless_label(1)), person = xref_to_index(keyless_label(2));
  // An unknown label gives -1, which must not be used as a subscript below, so these two checks
  // stop the test instead of letting it go on.
  ASSERT_GE(other, 0);
  ASSERT_GE(person, 0);
  // A tag such as _ROOT that has no kind of its own falls under the kind for other records, while
  // the keyless INDI is still a person.
  EXPECT_EQ(import_elements()[other].type, KIND_OTHR);
  EXPECT_EQ(import_elements()[person].type, KIND_INDI);
}

TEST_F(Validate, NulLinesAreCountedAcrossTheReadersPieces) {
  // The file is looked at a megabyte at a time: a CR LF split between two
  // pieces is still one line end, and the NUL is on the line after it.
  const std::size_t piece = std::size_t{1} << 20;
  std::string text = "0 HEAD\n";
  // Counts the lines finished so far; the header is the first.
  int lines = 1;
  // Each filler line is 98 bytes: 7 for "1 NOTE ", 90 for the value and 1 for the line end. The
  // loop therefore stops with 103 to 200 bytes left in the piece, enough for one more line that is
  // neither too long for the reader nor so short that the subtraction below would wrap.
  while (text.size() + 200 < piece) {
    text += "1 NOTE " + std::string(90, 'x') + "\n";
    ++lines;
  }
  // The padding is worked out so that the CR is the last byte of the first piece and the LF the
  // first byte of the second. The filler ends at byte 1048411, so the value gets 1048576 - 1 -
  // 1048411 - 7 = 157 letters and the CR lands at index 1048575.
  text += "1 NOTE " + std::string(piece - 1 - text.size() - 7, 'x') + "\r\n";
  ++lines;
  // Guards the set-up: if the filler is changed and the CR moves off the edge, the test would
  // still pass but no longer try the split.
  ASSERT_EQ(text[piece - 1], '\r');
  // The s suffix keeps the NUL and what follows it; a plain literal would be appended only up to
  // the "a".
  text += "1 NOTE a\0b\n0 TRLR\n"s;
  EXPECT_FALSE(check(text));
  // The line ended by the split CR LF is already in the count, so the NUL is on the next one. Were
  // the pair taken for two line ends, the message would name lines + 2.
  EXPECT_EQ(errlog(), strprintf("Error: Line %d: This line contains a NUL character.\n", lines + 1));
}

TEST_F(Validate, CounterRows) {
  check("0 HEAD\n0 @I1@ INDI\n1 NAME A\n0 @I2@ INDI\n0 @F1@ FAM\n0 @E1@ EVEN\n0 @S1@ SOUR\n"
        "0 @S2@ SOUR\n0 @N1@ NOTE\n0 @N2@ _X\n0 INDI\n1 NAME B\n1 FATH y\n0 TRLR\n");
  EXPECT_EQ(port.rows_text(1, 7),
            "      3 Persons\n      1 Families\n      1 Events\n      2 Sources\n      2 Others\n"
            "      2 Errors (see log file `err.log')\n      1 Warnings (see log file `err.log')\n");
  EXPECT_EQ(import_errors(), 2);
  EXPECT_EQ(import_warnings(), 1);

  // Without clearing, rows left by the first pass could be taken for rows of the second.
  port.clearw();
  check("0 HEAD\n0 TRLR\n");
  // The number is right-aligned in seven columns, so the first seven characters hold all of it and
  // the label after it is left out of the comparison.
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(port.row(r).substr(0, 7), "      0") << r;
  // The mention of the log file appears only beside a count above zero.
  EXPECT_EQ(port.row(6), "      0 Errors");
  EXPECT_EQ(port.row(7), "      0 Warnings");
}

TEST_F(Validate, LogIsLeftAloneByACleanFileAndEmptiedByTheNextProblem) {
  write_file(path("err.log"), "from before\n");
  EXPECT_TRUE(check("0 @I1@ INDI\n1 NAME A /B/\n0 TRLR\n"));
  EXPECT_EQ(errlog(), "from before\n");
  // The old text must be gone, not followed by the new message: the first problem of a pass starts
  // the log over.
  EXPECT_FALSE(check("0 @I1@ INDI\n0 TRLR\n"));
  EXPECT_EQ(errlog(), "Error: Line 1: Person defined here has no name.\n");
}

TEST_F(Validate, EachPassStartsAfresh) {
  // Fails because F1 is referred to but never defined, which leaves behind two labels and one
  // error for the next pass to forget.
  EXPECT_FALSE(check("0 @I1@ INDI\n1 NAME A\n1 FAMS @F1@\n0 TRLR\n"));
  // The label of the failed pass is not remembered.
  EXPECT_TRUE(check("0 @F1@ FAM\n1 CHIL @I2@\n0 @I2@ INDI\n1 NAME B\n0 TRLR\n"));
  // Indexes follow the order in which labels are first met, by definition or by reference. F1
  // opens the second text and gets 0; I2 is met in the CHIL line, before its own record, and gets
  // 1. I1 stood only in the first text.
  EXPECT_EQ(xref_to_index("I1"), -1);
  EXPECT_EQ(xref_to_index("F1"), 0);
  EXPECT_EQ(xref_to_index("I2"), 1);
  EXPECT_EQ(import_errors(), 0);
}

TEST_F(Validate, LabelsOfAnyLength) {
  std::string label(500, 'L');
  // The family's label is an F and 498 letters, so it differs from the person's only in its first
  // character and its length. The longest line here has 509 characters; the table above has one of
  // 607 refused as too long, so a much longer label would test the line limit instead.
  EXPECT_TRUE(check("0 @" + label + "@ INDI\n1 NAME A\n1 FAMS @F" + label.substr(2) +
                    "@\n0 @F" + label.substr(2) + "@ FAM\n1 HUSB @" + label + "@\n0 TRLR\n"));
  EXPECT_EQ(xref_to_index(label), 0);
}

TEST_F(Validate, ManyLabels) {
  // Enough labels to grow the label table several times.
  std::string text;
  // Persons share families in pairs: I1 and I2 give F1, I3 and I4 give F2, up to F10000 for the
  // last two. Each family is thus referred to before it is defined.
  for (int i = 1; i <= 20000; ++i)
    text += strprintf("0 @I%d@ INDI\n1 NAME N%d\n1 FAMC @F%d@\n", i, i, (i + 1) / 2);
  // A family names only the second person of its pair, I2 for F1 and I4 for F2. The file still
  // passes, since the check asks that labels be defined and of the right kind, not that links be
  // returned.
  for (int f = 1; f <= 10000; ++f) text += strprintf("0 @F%d@ FAM\n1 CHIL @I%d@\n", f, 2 * f);
  EXPECT_TRUE(check(text + "0 TRLR\n"));
  // 20000 persons and 10000 families; a label that is first referred to and later defined must
  // stay one element.
  EXPECT_EQ(import_elements().size(), 30000);
  EXPECT_EQ(import_elements().label(xref_to_index("F777")), "F777");
  // One past the last family, so a lookup in the grown table must still come back empty-handed.
  EXPECT_EQ(xref_to_index("F10001"), -1);
}

TEST(PointerValue, Shapes) {
  EXPECT_TRUE(pointer_value("@I1@"));
  EXPECT_TRUE(pointer_value("@x@"));
  // At least one character must stand between the two signs, so "@x@" is the shortest pointer.
  EXPECT_FALSE(pointer_value("@@"));
  EXPECT_FALSE(pointer_value("@I1"));
  EXPECT_FALSE(pointer_value("I1@"));
  EXPECT_FALSE(pointer_value(""));
}

}  // namespace
