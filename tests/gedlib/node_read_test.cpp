// The GEDCOM line grammar, the file and string line readers, and the tree
// builders.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/scratch_dir.h"
#include "common/scripted_port.h"
#include "gedlib/node.h"
#include "gedlib/translat.h"
#include "support/messages.h"
#include "support/strings.h"

namespace {

// One line as read, with its pieces copied into strings. The readers hand out pointers that do not
// outlast the buffer or the next call, so anything to be compared later has to be copied here
// first.
struct Line {
  int result;
  int lev;
  std::string xref, tag, val, msg;
};

// Takes the text by value because buffer_to_line works on a writable buffer. The pieces are copied
// only for result 1: otherwise they may still be null, and a std::string must not be built from a
// null pointer.
Line parse(std::string text) {
  Line l{};
  int lev = -1;
  char *xref = nullptr, *tag = nullptr, *val = nullptr;
  const char* msg = nullptr;
  l.result = buffer_to_line(text.data(), &lev, &xref, &tag, &val, &msg);
  l.lev = lev;
  if (l.result == 1) {
    l.xref = xref;
    l.tag = tag;
    l.val = val;
  }
  if (msg) l.msg = msg;
  return l;
}

// For a line that is refused, the pieces are null and the level is a filler; the test compares
// them only when result is 1, and compares msg only when it is not.
struct GrammarCase {
  const char* text;
  int result;
  int lev;
  const char* xref;
  const char* tag;
  const char* val;
  const char* msg;  // formatted with line 7
};

TEST(LineGrammar, Cases) {
  // Blanks around the pieces go, while those inside a value or between the at signs stay. The tag
  // may follow the level directly, as in "0INDI", but not the cross-reference. A cross-reference
  // without its closing sign makes the line incomplete, whereas an empty one is a bad link.
  const GrammarCase cases[] = {
      {"0 @I1@ INDI", 1, 0, "@I1@", "INDI", "", nullptr},
      {"1 NAME   John  /Smith/   ", 1, 1, "", "NAME", "John  /Smith/", nullptr},
      {"0INDI", 1, 0, "", "INDI", "", nullptr},
      {"  2   DATE 1900", 1, 2, "", "DATE", "1900", nullptr},
      {"\t3\tNOTE\ta\tb", 1, 3, "", "NOTE", "a\tb", nullptr},
      {"12 _CUST x", 1, 12, "", "_CUST", "x", nullptr},
      {"0 @a b@ NOTE text", 1, 0, "@a b@", "NOTE", "text", nullptr},
      {"1 @@ X", 0, 0, nullptr, nullptr, nullptr, "Line 7: This line has a bad link."},
      {"0 @I1@INDI", 0, 0, nullptr, nullptr, nullptr,
       "Line 7: This line needs white space before tag."},
      {"0 @I1@", 0, 0, nullptr, nullptr, nullptr, "Line 7: This line is incomplete."},
      {"0 @I1@   ", 0, 0, nullptr, nullptr, nullptr, "Line 7: This line is incomplete."},
      {"1", 0, 0, nullptr, nullptr, nullptr, "Line 7: This line is incomplete."},
      {"0 @I1 INDI", 0, 0, nullptr, nullptr, nullptr, "Line 7: This line is incomplete."},
      {"1 @", 0, 0, nullptr, nullptr, nullptr, "Line 7: This line is incomplete."},
      {"NAME x", 0, 0, nullptr, nullptr, nullptr, "Line 7: This line has no level number."},
      {"-1 NAME x", 0, 0, nullptr, nullptr, nullptr, "Line 7: This line has no level number."},
      {"", 0, 0, nullptr, nullptr, nullptr, "Line 7: This line is empty; EOF?"},
  };
  for (const auto& c : cases) {
    // The messages take their line number from this global, which buffer_to_line does not count up
    // itself, so it is set to the 7 that the expected texts contain.
    lineno = 7;
    Line l = parse(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(l.result, c.result);
    if (c.result == 1) {
      EXPECT_EQ(l.lev, c.lev);
      EXPECT_EQ(l.xref, c.xref);
      EXPECT_EQ(l.tag, c.tag);
      EXPECT_EQ(l.val, c.val);
      EXPECT_EQ(l.msg, "");
    } else {
      EXPECT_EQ(l.msg, c.msg);
    }
  }
}

TEST(LineGrammar, LengthLimitCountsAfterTrailingWhiteSpace) {
  lineno = 1;
  std::string body = "1 NOTE ";
  // The start has 7 characters, so 505 more make exactly 512, the longest line accepted. Four
  // white-space characters behind it do not count, but one more letter makes 513 and is refused.
  std::string ok = body + std::string(512 - body.size(), 'x');
  EXPECT_EQ(parse(ok).result, 1);
  EXPECT_EQ(parse(ok + "   \t").result, 1);
  Line l = parse(ok + "y");
  EXPECT_EQ(l.result, 0);
  EXPECT_EQ(l.msg, "Line 1: This line is too long.");
}

TEST(LineGrammar, HugeLevelDoesNotOverflow) {
  // Ten digits of any of these already exceed 2147483647. A level that wrapped round could come
  // out small or negative, depending on the digit, and be taken for a real one. At 402 characters
  // the line itself is within the length limit.
  for (char d : {'9', '3', '2'}) {
    Line l = parse(std::string(400, d) + " X");
    EXPECT_EQ(l.result, 1);
    EXPECT_GT(l.lev, 100000000);
  }
}

// Reads every line of a file image with file_to_line.
struct Read {
  // The three lists grow together, so the same index gives a line, its number in the file and
  // whether it was split.
  std::vector<Line> lines;
  std::vector<int> linenos;
  std::vector<bool> split;  // last_line_split() after each line
};

Read read_lines(const std::string& image) {
  Read r;
  // The cast does not lead to a write, since the stream is opened for reading only. It reads
  // straight from the string, so image has to live until fclose.
  std::FILE* fp = fmemopen(const_cast<char*>(image.data()), image.size(), "r");
  if (!fp) {
    ADD_FAILURE() << "fmemopen";
    return r;
  }
  // The reader keeps text it has read ahead between calls, so it is cleared before a new stream
  // and again after closing it. lineno is counted up from whatever it holds and must start at 0.
  reset_file_reader();
  lineno = 0;
  for (;;) {
    int lev = -1;
    char *xref, *tag, *val;
    const char* msg;
    int res = file_to_line(fp, nullptr, &lev, &xref, &tag, &val, &msg);
    // A negative result means the end of the file. A result of 0 is a refused line, which is
    // recorded with its message, and reading goes on behind it.
    if (res < 0) break;
    Line l{res, lev, "", "", "", msg ? msg : ""};
    if (res == 1) {
      l.xref = xref;
      l.tag = tag;
      l.val = val;
    }
    r.lines.push_back(l);
    // lineno and last_line_split() describe the latest call, so both are taken before the next
    // line is read.
    r.linenos.push_back(lineno);
    r.split.push_back(last_line_split());
  }
  std::fclose(fp);
  reset_file_reader();
  return r;
}

std::vector<std::string> tags_of(const Read& r) {
  std::vector<std::string> out;
  // Shows a refused line by its message, so an unexpected error appears in the comparison instead
  // of shortening the list.
  for (const auto& l : r.lines) out.push_back(l.result == 1 ? l.tag + "=" + l.val : l.msg);
  return out;
}

TEST(FileReader, EveryLineEndAndBlankLinesCount) {
  struct Case {
    const char* name;
    std::string image;
  } cases[] = {
      {"LF", "0 A\n1 B x\n\n1 C\n"},
      {"CR", "0 A\r1 B x\r\r1 C\r"},
      {"CR LF", "0 A\r\n1 B x\r\n\r\n1 C\r\n"},
      {"LF CR", "0 A\n\r1 B x\n\r\n\r1 C\n\r"},
      {"mixed, no final end", "0 A\r\n1 B x\r\r\n1 C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Read r = read_lines(c.image);
    EXPECT_EQ(tags_of(r), (std::vector<std::string>{"A=", "B=x", "C="}));
    EXPECT_EQ(r.linenos, (std::vector<int>{1, 2, 4}));
  }
}

TEST(FileReader, ALineIsTakenUpToANulCharacterInIt) {
  // Wherever the NUL is (in the first sixteen bytes or past them, after
  // the tag, first on the line, twice), the line read is the line up to
  // it, and the lengths given are those of its pieces.
  using namespace std::string_literals;
  // The s suffix is needed because it keeps the length of the literal; a plain character pointer
  // would end at the first NUL and the cases would lose what they test.
  const std::string lines[] = {
      "0 @I1@ IN\0DI"s,
      "1 NOTE ab\0cd"s,
      "1 NOTE 0123456789abcdefghij\0klm"s,
      "1 NOTE\0 x"s,
      "1 A b\0c\0d"s,
      "1 B " + std::string(40, 'v') + "  \0  w"s,
      "\0" "1 C"s,
      "1 D 0123456789abcdef\0"s,
  };
  std::string image;
  for (const std::string& l : lines) image += l + "\n";
  image += "1 E last\n";
  std::FILE* fp = fmemopen(image.data(), image.size(), "r");
  ASSERT_TRUE(fp);
  reset_file_reader();
  lineno = 0;
  std::vector<std::string> got, want;
  for (;;) {
    int lev = -1;
    char *xref, *tag, *val;
    const char* msg;
    LinePieces lens;
    int r = file_to_line(fp, nullptr, &lev, &xref, &tag, &val, &msg, &lens);
    if (r < 0) break;
    ASSERT_EQ(r, 1) << lineno;
    // The lengths reported must agree with the terminated pieces. A length that still included
    // text behind the NUL would be larger than strlen.
    EXPECT_EQ(lens.xref, std::strlen(xref)) << lineno;
    EXPECT_EQ(lens.tag, std::strlen(tag)) << lineno;
    EXPECT_EQ(lens.val, std::strlen(val)) << lineno;
    got.push_back(std::to_string(lineno) + " " + std::to_string(lev) + " " + xref + "|" + tag + "|" + val);
  }
  std::fclose(fp);
  reset_file_reader();
  int n = 0;
  for (std::string l : lines) {
    ++n;
    // The expected result comes from the line grammar applied to the text before the first NUL, so
    // "1 A b\0c\0d" is expected to read as "1 A b".
    Line p = parse(l.substr(0, l.find('\0')));
    // The seventh line starts with its NUL, so nothing is left of it. The file reader skips it but
    // counts it, which is why n goes up before this test and the last line is still expected as
    // number 9.
    if (p.result == 0 && l[0] == '\0') continue;  // blank as read: skipped
    want.push_back(std::to_string(n) + " " + std::to_string(p.lev) + " " + p.xref + "|" + p.tag + "|" + p.val);
  }
  want.push_back(std::to_string(n + 1) + " 1 |E|last");
  EXPECT_EQ(got, want);
}

TEST(FileReader, ByteOrderMarkSkippedOnlyAtStart) {
  Read r = read_lines("\xEF\xBB\xBF" "0 HEAD\n\xEF\xBB\xBF" "0 X\n");
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0].tag, "HEAD");
  // The same three bytes on the second line are ordinary text, and they stand where the level
  // should be.
  EXPECT_EQ(r.lines[1].msg, "Line 2: This line has no level number.");
}

TEST(FileReader, LongLinesAreTooLongAndReadingGoesOn) {
  std::string l512 = "1 NOTE " + std::string(505, 'x');
  std::string l513sp = l512 + " ";
  std::string l513 = l512 + "y";
  // Only 513 characters of a line are kept. With one trailing blank the line still fits and is
  // trimmed to 512, but with two it is refused before any trimming could help.
  std::string l514 = l512 + "  ";  // too long physically, whatever it ends with
  std::string huge = "1 NOTE " + std::string(200000, 'z');
  for (const char* end : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    std::string image = "0 A" + std::string(end) + l512 + end + l513sp + end + l513 + end + l514 +
                        end + huge + end + "1 B" + end;
    Read r = read_lines(image);
    // Each long line gives exactly one entry. The rest of the 200007 characters is passed over and
    // not returned as further lines, so the line after it is read normally as number 7.
    ASSERT_EQ(r.lines.size(), 7u);
    EXPECT_EQ(r.lines[1].result, 1);
    EXPECT_EQ(r.lines[1].val.size(), 505u);
    EXPECT_EQ(r.lines[2].result, 1);
    EXPECT_EQ(r.lines[3].msg, "Line 4: This line is too long.");
    EXPECT_EQ(r.lines[4].msg, "Line 5: This line is too long.");
    EXPECT_EQ(r.lines[5].msg, "Line 6: This line is too long.");
    EXPECT_EQ(r.lines[6].tag, "B");
    EXPECT_EQ(r.linenos[6], 7);
  }
}

TEST(FileReader, LongLinesSplitIntoConcLines) {
  const std::string w504(504, 'w');
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> lines;  // level, tag and value of each line read
  } cases[] = {
      {"one character too many", "1 NOTE " + std::string(505, 'x') + "y",
       {"1 NOTE " + std::string(505, 'x'), "2 CONC y"}},
      {"a character is not cut", "1 NOTE " + w504 + "\xC3\xA9" + "abc",
       {"1 NOTE " + w504, "2 CONC \xC3\xA9" "abc"}},
      {"nor is it cut next to a blank", "1 NOTE " + w504 + " b c",
       {"1 NOTE " + w504.substr(1), "2 CONC w b c"}},
      {"a continuation goes on beside it", "2 CONT " + std::string(1200, 'c'),
       {"2 CONT " + std::string(505, 'c'), "2 CONC " + std::string(505, 'c'), "2 CONC " + std::string(190, 'c')}},
      {"a record line with a key", "0 @N1@ NOTE " + std::string(600, 'n'),
       {"0 NOTE " + std::string(500, 'n'), "1 CONC " + std::string(100, 'n')}},
  };
  // The switch is global and is turned off again at the end, because other tests expect long lines
  // to be refused.
  set_long_line_split(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r = read_lines("0 A\r\n" + c.line + "\r\n1 B\r\n");
    std::vector<std::string> got;
    // Leaves out the first and last lines, "0 A" and "1 B", which only show that the lines around
    // the split one are read as usual.
    for (std::size_t i = 1; i + 1 < r.lines.size(); ++i) {
      EXPECT_EQ(r.lines[i].result, 1) << r.lines[i].msg;
      // All pieces carry the number of the one line they came from, so messages still point into
      // the file. Only the first piece reports the split, which lets a caller count split lines
      // rather than pieces.
      EXPECT_EQ(r.linenos[i], 2);
      EXPECT_EQ(r.split[i], i == 1);
      got.push_back(std::to_string(r.lines[i].lev) + " " + r.lines[i].tag + " " + r.lines[i].val);
    }
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(r.lines.back().tag, "B");
    EXPECT_EQ(r.linenos.back(), 3);
  }
  set_long_line_split(false);
}

TEST(FileReader, LongLineWithTextAfterLeadingBlanksIsNotSkipped) {
  // Only the first 513 characters are kept; they are all blank here, but
  // the line holds text, so it is too long rather than blank.
  std::string padded = std::string(600, ' ') + "1 NAME X";
  std::string blank(600, ' ');
  Read r = read_lines("0 A\n" + padded + "\n" + blank + "\n1 B\n");
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[1].msg, "Line 2: This line is too long.");
  EXPECT_EQ(r.lines[2].tag, "B");
  EXPECT_EQ(r.linenos[2], 4);
}

TEST(FileReader, LineEndPairSplitAcrossReadAhead) {
  // The reader reads ahead in large pieces; a CR LF or LF CR whose two
  // characters fall into different pieces still ends one line.
  for (const char* pair : {"\r\n", "\n\r"}) {
    for (std::size_t cut : {std::size_t(256 * 1024), std::size_t(512 * 1024)}) {
      std::string image;
      int lines = 0;
      // Short lines fill the image until at most 520 bytes are left before the cut; the line below
      // takes up the exact remainder.
      while (image.size() + 520 < cut) {
        image += "1 N x";
        image += pair;
        ++lines;
      }
      std::string last = "1 L ";
      // Pads the line so that it ends one byte before the cut. For 256 KiB the loop stops at
      // 261625 bytes, which leaves 518 characters. That is over the limit, but read_lines records
      // a refused line too, so it still counts as one.
      last += std::string(cut - 1 - image.size() - last.size(), 'y');
      image += last;
      ASSERT_EQ(image.size(), cut - 1);
      image += pair;  // its first character is the last of the piece
      image += "1 E\n";
      lines += 2;
      Read r = read_lines(image);
      ASSERT_EQ(static_cast<int>(r.lines.size()), lines);
      EXPECT_EQ(r.lines.back().tag, "E");
      // The number of entries alone would not show a pair taken for two line ends, because the
      // extra line would be blank and skipped. The line number would then be one too high.
      EXPECT_EQ(r.linenos.back(), lines);
    }
  }
}

TEST(FileReader, ForgetsAFileClosedHalfRead) {
  // A second file is often opened at the address of the first one; what
  // was read ahead from the first must not be taken for its lines.
  ScratchDir dir;
  write_file(dir / "a", "0 A\n1 A1\n1 A2\n");
  write_file(dir / "b", "0 B\n1 B1\n");
  int lev;
  char *xref, *tag, *val;
  const char* msg;
  // The reader is not reset between the files, since that is what is being tested: a is closed
  // with two lines unread, and the first line from b must be B. Several rounds make it likelier
  // that a stream address is used again.
  for (int round = 0; round < 3; ++round) {
    std::FILE* a = std::fopen((dir / "a").c_str(), "r");
    ASSERT_EQ(file_to_line(a, nullptr, &lev, &xref, &tag, &val, &msg), 1);
    EXPECT_STREQ(tag, "A");
    std::fclose(a);
    std::FILE* b = std::fopen((dir / "b").c_str(), "r");
    ASSERT_EQ(file_to_line(b, nullptr, &lev, &xref, &tag, &val, &msg), 1);
    EXPECT_STREQ(tag, "B");
    ASSERT_EQ(file_to_line(b, nullptr, &lev, &xref, &tag, &val, &msg), 1);
    EXPECT_STREQ(tag, "B1");
    std::fclose(b);
  }
  reset_file_reader();
}

TEST(FileReader, RewoundAfterItsEnd) {
  ScratchDir dir;
  write_file(dir / "a", "\xEF\xBB\xBF" "0 A\n1 B\n");
  std::FILE* fp = std::fopen((dir / "a").c_str(), "r");
  int lev;
  char *xref, *tag, *val;
  const char* msg;
  for (int pass = 0; pass < 2; ++pass) {
    std::string tags;
    while (file_to_line(fp, nullptr, &lev, &xref, &tag, &val, &msg) > 0) tags += tag;
    EXPECT_EQ(tags, "AB");
    std::rewind(fp);
  }
  std::fclose(fp);
  reset_file_reader();
}

// Whole records from a file ----------------------------------------------

struct FileFixture : testing::Test {
  // unused
  ScratchDir dir;
  ScriptedPort port;
  // The caller closes the stream. Every call writes the same file name, so an earlier stream
  // should be closed before the next text is opened.
  std::FILE* open_text(const std::string& text) {
    write_file(dir / "f.ged", text);
    std::FILE* fp = std::fopen((dir / "f.ged").c_str(), "r");
    EXPECT_NE(fp, nullptr);
    return fp;
  }
};

using RecordReading = FileFixture;

TEST_F(RecordReading, OneRecordAtATime) {
  std::FILE* fp = open_text("0 @I1@ INDI\n1 NAME A\n0 @I2@ INDI\n1 NAME B\n");
  const char* msg;
  bool eof;
  NodePtr a(first_fp_to_node(fp, false, nullptr, &msg, &eof));
  ASSERT_TRUE(a);
  // The reader learns that the first record has ended only by reading the line of I2. That line is
  // kept for next_fp_to_node, so the file is not at its end yet.
  EXPECT_FALSE(eof);
  EXPECT_EQ(node_to_string(a.get()), "0 @I1@ INDI\n1 NAME A\n");
  NodePtr b(next_fp_to_node(fp, false, nullptr, &msg, &eof));
  ASSERT_TRUE(b);
  EXPECT_TRUE(eof);  // the end was met while reading I2
  EXPECT_EQ(node_to_string(b.get()), "0 @I2@ INDI\n1 NAME B\n");
  // Asking again past the end is allowed and gives the same answer each time: null, eof set and
  // the fileof message.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(next_fp_to_node(fp, false, nullptr, &msg, &eof), nullptr);
    EXPECT_TRUE(eof);
    EXPECT_STREQ(msg, fileof);
  }
  std::fclose(fp);
}

TEST_F(RecordReading, WholeFileAsSiblingChain) {
  std::FILE* fp = open_text("0 @I1@ INDI\n1 NAME A\n2 GIVN A\n0 @I2@ INDI\n1 NAME B\n");
  const char* msg;
  bool eof;
  // With true the whole file is read in one call and its records are chained by n_sibling. They
  // have no parent, so a walk upwards ends at each record.
  NodePtr a(first_fp_to_node(fp, true, nullptr, &msg, &eof));
  ASSERT_TRUE(a);
  EXPECT_TRUE(eof);
  ASSERT_NE(a->n_sibling, nullptr);
  EXPECT_EQ(a->n_sibling->n_xref, "@I2@");
  EXPECT_EQ(a->n_sibling->n_parent, nullptr);
  EXPECT_EQ(a->n_child->n_child->n_parent, a->n_child);
  std::fclose(fp);
}

TEST_F(RecordReading, LevelErrors) {
  const char* msg;
  bool eof;
  std::FILE* fp = open_text("0 @I1@ INDI\n1 NAME A\n\n3 X\n");
  EXPECT_EQ(first_fp_to_node(fp, false, nullptr, &msg, &eof), nullptr);
  EXPECT_STREQ(msg, "Line 4: This line has an illegal level.");
  std::fclose(fp);

  // A second record starting deeper is a child line of the first.
  fp = open_text("0 @I1@ INDI\n1 @I2@ INDI\n1 NAME B\n");
  NodePtr a(first_fp_to_node(fp, false, nullptr, &msg, &eof));
  ASSERT_TRUE(a);
  // The I2 line has level 1, so it starts no new record, and the NAME line of the same level
  // becomes its sibling.
  EXPECT_EQ(node_list_length(a->n_child), 2);
  std::fclose(fp);

  // Below the file's first level.
  fp = open_text("1 A\n2 B\n0 C\n");
  EXPECT_EQ(first_fp_to_node(fp, true, nullptr, &msg, &eof), nullptr);
  EXPECT_STREQ(msg, "Line 3: This line has an illegal level.");
  std::fclose(fp);
}

TEST_F(RecordReading, RecordAtWrongLevelStaysPending) {
  // After a bad line the next record would begin with a level-1 line.
  std::FILE* fp = open_text("0 A\n1 @@ X\n1 B\n0 C\n");
  const char* msg;
  bool eof;
  // The refused line ends this record, and "0 A", already read, is not returned on its own.
  EXPECT_EQ(first_fp_to_node(fp, false, nullptr, &msg, &eof), nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(next_fp_to_node(fp, false, nullptr, &msg, &eof), nullptr);
    // "1 B" cannot begin a record when the file began at level 0. It is not consumed, so the
    // second call meets the same line and reports the same error, and "0 C" is not reached.
    EXPECT_STREQ(msg, rerwlv);
    EXPECT_FALSE(eof);
  }
  std::fclose(fp);
}

TEST_F(RecordReading, BadLineEndsTheTree) {
  std::FILE* fp = open_text("0 @I1@ INDI\n1 NAME A\n1 @@ X\n");
  const char* msg;
  bool eof;
  EXPECT_EQ(first_fp_to_node(fp, false, nullptr, &msg, &eof), nullptr);
  EXPECT_STREQ(msg, "Line 3: This line has a bad link.");
  std::fclose(fp);
}

TEST_F(RecordReading, FileToNode) {
  const char* msg;
  bool emp;
  EXPECT_EQ(file_to_node(dir / "none.ged", nullptr, &msg, &emp), nullptr);
  EXPECT_EQ(std::string(msg), "Could not open file " + (dir / "none.ged"));
  // emp tells that the end of the file was reached, not that the call failed. It is false for a
  // file that does not open, true for one with only blank lines, and true again below after a
  // complete read.
  EXPECT_FALSE(emp);

  write_file(dir / "empty.ged", "\n  \n");
  EXPECT_EQ(file_to_node(dir / "empty.ged", nullptr, &msg, &emp), nullptr);
  EXPECT_TRUE(emp);
  EXPECT_STREQ(msg, fileof);

  // The file has CR line ends; the text written back from the tree has LF, since the ends are not
  // part of the tree.
  write_file(dir / "two.ged", "0 @I1@ INDI\r1 NAME A\r0 @I2@ INDI\r");
  NodePtr t(file_to_node(dir / "two.ged", nullptr, &msg, &emp));
  ASSERT_TRUE(t);
  EXPECT_TRUE(emp);
  EXPECT_EQ(node_to_string(t.get()), "0 @I1@ INDI\n1 NAME A\n0 @I2@ INDI\n");

  // A name of 5000 characters is longer than file systems accept, so opening fails. The message
  // must still hold it whole and not cut it to a fixed size.
  std::string long_name(5000, 'n');
  EXPECT_EQ(file_to_node(dir / long_name, nullptr, &msg, &emp), nullptr);
  EXPECT_NE(std::string(msg).find(long_name), std::string::npos);
}

// Every record of a file, as database text, one record after another.
std::vector<std::string> records_of(const std::string& path, std::string* why) {
  std::vector<std::string> out;
  std::FILE* fp = std::fopen(path.c_str(), "r");
  if (!fp) {
    *why = "cannot open " + path;
    return out;
  }
  const char* msg;
  bool eof = false;
  NODE n = first_fp_to_node(fp, false, nullptr, &msg, &eof);
  while (n) {
    out.push_back(node_to_string(n));
    // Each record is owned by this loop and freed once its text is copied, before the next one is
    // read.
    free_nodes(n);
    n = next_fp_to_node(fp, false, nullptr, &msg, &eof);
  }
  // The loop stops at the end of the file and at an error alike. Only an error is passed on, so
  // why stays as the caller set it when the whole file was read.
  if (!eof && msg) *why = msg;
  std::fclose(fp);
  return out;
}

// The file's text with every line end made a single LF.
std::string with_lf_ends(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      out += '\n';
      // A different end character right behind the first belongs to the same line end and is
      // skipped: "\r\n" gives one LF, "\n\n" gives two. This follows the reader's own rule, so
      // line numbers agree between a file and its copy.
      if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c)
        ++i;
    } else {
      out += c;
    }
  }
  return out;
}

TEST(RealFiles, ReadWhateverTheirLineEnds) {
  const std::string dir = KL_SOURCE_DIR "/tests/gedlib/data/";
  ScratchDir scratch;
  for (const char* f : {"TGC551.ged", "TGC551LF.ged", "Harry_Potter.ged", "allged.ged",
                        "Sopranos.ged", "utf8_crlf_bom.ged", "superlongline-ansel.ged",
                        "ansel.ged"}) {
    SCOPED_TRACE(f);
    std::string why, lf_why;
    auto recs = records_of(dir + f, &why);
    std::string text = read_file(dir + f);
    // The mark is taken off the copy, so the two readings also show that a file with a mark gives
    // the same records as one without.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    write_file(scratch / "lf.ged", with_lf_ends(text));
    auto lf = records_of(scratch / "lf.ged", &lf_why);
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.size(), lf.size());
    EXPECT_TRUE(recs == lf);
    // An error has to be the same in both readings, line number included, so the kind of line end
    // must not change the counting.
    EXPECT_EQ(why, lf_why);
    EXPECT_EQ(recs.front().substr(0, 7), "0 HEAD\n");
    if (std::string(f) == "Sopranos.ged") {
      // Its 26th line is a continuation written without a level.
      EXPECT_EQ(why, "Line 26: This line has no level number.");
    } else {
      EXPECT_EQ(why, "");
      EXPECT_EQ(recs.back(), "0 TRLR\n");
    }
  }
}

TEST(RealFiles, HundredLevels) {
  const char* msg;
  bool emp;
  NodePtr t(file_to_node(KL_SOURCE_DIR "/tests/gedlib/data/issue102_100levels.ged", nullptr, &msg, &emp));
  ASSERT_TRUE(t) << msg;
  int depth = 0;
  // Follows only the first child at each step, counting the SUBM line itself as 1.
  for (NODE n = find_tag(t.get(), "SUBM"); n; n = n->n_child) ++depth;
  EXPECT_GE(depth, 100);
}

// Record text --------------------------------------------------------------

TEST(StringToNode, BuildsTheTree) {
  NodePtr t(string_to_node(std::string(
      "0 @I1@ INDI\n1 NAME John /Smith/\n1 BIRT\n2 DATE 1 JAN 1900\n2 PLAC X\n1 SEX M\n")));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->n_tag, "INDI");
  EXPECT_EQ(t->n_val, "");
  // The first child is NAME, so its sibling is BIRT. The checks below cover later siblings as well
  // as first children, because each of them has to point to its parent.
  NODE birt = t->n_child->n_sibling;
  EXPECT_EQ(birt->n_tag, "BIRT");
  EXPECT_EQ(birt->n_parent, t.get());
  EXPECT_EQ(birt->n_child->n_val, "1 JAN 1900");
  EXPECT_EQ(birt->n_child->n_sibling->n_parent, birt);
  EXPECT_EQ(birt->n_sibling->n_tag, "SEX");
  EXPECT_EQ(birt->n_sibling->n_parent, t.get());
  EXPECT_EQ(t->n_sibling, nullptr);
}

TEST(StringToNode, LinesWrittenLongerThanTheyWereReadReadBack) {
  // "1NOTE" and 507 more characters is a line of 512, within the limit of
  // a file; written back with the blank after its level it is 513, and a
  // record stored with it must still read.
  std::string image = "0 @I1@ INDI\n1NOTE " + std::string(506, 'x') + "\n";
  std::FILE* fp = fmemopen(image.data(), image.size(), "r");
  ASSERT_TRUE(fp);
  const char* msg = nullptr;
  bool eof = false;
  NodePtr read(first_fp_to_node(fp, false, nullptr, &msg, &eof));
  std::fclose(fp);
  reset_file_reader();
  ASSERT_TRUE(read) << (msg ? msg : "");
  std::string text = node_to_string(read.get());
  // The written line is "1 NOTE " with 506 letters, 513 characters, and its line end makes 514.
  ASSERT_EQ(text.size(), std::string("0 @I1@ INDI\n").size() + 514);
  NodePtr back(string_to_node(text));
  ASSERT_TRUE(back);
  EXPECT_EQ(node_to_string(back.get()), text);
}

TEST(StringToNode, Failures) {
  ScriptedPort port;
  EXPECT_EQ(string_to_node(std::string("")), nullptr);
  // The cast chooses the overload that takes a character pointer; a bare nullptr would not say
  // which is meant.
  EXPECT_EQ(string_to_node(static_cast<char*>(nullptr)), nullptr);
  EXPECT_EQ(string_to_node(std::string("DELE\n")), nullptr);
  EXPECT_EQ(string_to_node(std::string("0 INDI\n\n1 NAME A\n")), nullptr);  // blank line
  // These failures show no message. Note that a blank line makes record text fail, whereas the
  // file reader skips it. Only an illegal level, below, is shown to the user.
  EXPECT_EQ(port.out, "");
  EXPECT_EQ(string_to_node(std::string("0 INDI\n1 NAME A\n3 X\n")), nullptr);
  EXPECT_EQ(port.out, "Error: line 3: illegal level");
  port.out.clear();
  EXPECT_EQ(string_to_node(std::string("1 INDI\n0 X\n")), nullptr);
  EXPECT_EQ(port.out, "Error: line 2: illegal level");
}

// Text read without being changed gives what reading it in place gives:
// the tree, lineno and the messages shown.
TEST(StringToNode, ReadingAViewReadsAsInPlace) {
  // Texts with a NUL inside are put together from std::string parts, since a literal converted
  // from a character pointer would end at the NUL.
  const std::string texts[] = {
      "0 @I1@ INDI\n1 NAME John /Smith/\n1 BIRT\n2 DATE 1 JAN 1900\n",
      "0 @I1@ INDI\n1 NAME A",                                   // no last newline
      "  0   @I1@ \t INDI  \r\n1\tNAME\t  A  B \t\r\n2 GIVN  x\n",  // white space anywhere
      "0 @I1@INDI\n", "0 @@ INDI\n", "0 @I1 INDI\n", "0 @I1@\n", "0 @I1@   \n", "0 @\n",
      "0 @I1@ INDI\n1 NOTE a @ sign @ and @@\n1 X @I2@\n",
      "0 @I1@ INDI\n1\n", "0 @I1@ INDI\n1   \n", "0 @I1@ INDI\n \n", "0 @I1@ INDI\nx 1 A\n",
      "0 @I1@ INDI\n\n1 NAME A\n", "0 INDI\n1 NAME A\n3 X\n", "1 INDI\n0 X\n", "1 A\n2 B\n3 C\n1 D\n2 E",
      "0 X\n99999999999 Y\n", "0 X\n1 NAME A\n" + std::string(1, '\0') + "1 NOTE after\n",
      std::string("0 X\n1 NAME A") + '\0' + " B\n", "", "\n", "DELE\n", "0 X\n1 NOTE " + std::string(600, 'y') + "\n",
      // Near the common form of a line: spaces, tabs, carriage returns,
      // control and non-ASCII characters where the pieces begin and end.
      "0 @I1@ INDI\n1 NAME A \n1 NAME B\t\n1 NAME C\r\n1 NAME  D\n1 NAME \tE\n1 BIRT \n",
      "0 @I1@  INDI\n", "0 @I1@\tINDI\n", "0  @I1@ INDI\n", "0\t@I1@ INDI\n", "01 X\n02 Y\n",
      "0 @I1\n@ INDI\n", "0 @I1@ \n1 A\n", "0 @I1@ INDI\r\n1 SEX M\r\n", "0 X\n1 A\x01B c\n1 \x01 d\n",
      "0 X\n1 \xc3\xa9T\xc3\xa9 \xc3\xa9\n1 NAME Ren\xc3\xa9\n1 N \x02\n1 N a\x02\n", "0 X\n1 N @@ x @\n1 N @\n",
      "0 X\n1 N v\n\n", "0 X\n1AB c\n", "0 X\n1 N v\n  \n", "0 @X@ Y Z\n1 @A@ B\n1 @A@ \n", "0 X\n1 N " + std::string(1, '\0'),
  };
  for (const std::string& text : texts) {
    ScriptedPort port;
    // Reading in place works on the buffer it is given, so it gets a copy and the second reading
    // starts from the untouched text.
    std::string copy = text;
    NodePtr in_place(string_to_node(copy.data()));
    // lineno and the port's text are shared by both readings, so the first results are saved and
    // the port is emptied before the second one starts.
    const int lines_in_place = lineno;
    const std::string shown_in_place = port.out;
    port.out.clear();
    NodePtr viewed(record_text_to_node(text));
    EXPECT_EQ(lineno, lines_in_place) << text;
    EXPECT_EQ(port.out, shown_in_place) << text;
    // Both must fail or both succeed; only then is it enough to look at one of them before
    // comparing the trees.
    ASSERT_EQ(!viewed, !in_place) << text;
    if (viewed) {
      EXPECT_EQ(node_to_string(viewed.get()), node_to_string(in_place.get())) << text;
    }
  }
}

TEST(StringToNode, BaseLevelLinesBecomeSiblings) {
  NodePtr t(string_to_node(std::string("1 A\n2 B\n3 C\n1 D\n2 E")));
  ASSERT_TRUE(t);
  // The first line's level becomes the base, here 1, and a later line at that level starts a
  // sibling without a parent. Writing counts levels from 0, so every level comes out one lower.
  EXPECT_EQ(node_to_string(t.get()), "0 A\n1 B\n2 C\n0 D\n1 E\n");
  EXPECT_EQ(t->n_sibling->n_parent, nullptr);
}

}  // namespace

// Translation ----------------------------------------------------------------

namespace {

TEST(FileReader, TranslatesTheWholeLineWithinTheLineBuffer) {
  // Each x becomes two characters, which lets a line grow past the limit by translation alone. The
  // second entry changes the cross-reference @I1@ but leaves the tag INDI, which has no at sign
  // before it.
  auto tt = create_trantable({"x", "@I"}, {"yy", "@P"});
  std::string image = "0 @I1@ INDI\n1 NOTE " + std::string(250, 'x') + "\n1 NOTE " +
                      std::string(252, 'x') + "zz\n\n1 xx\n";
  std::FILE* fp = fmemopen(image.data(), image.size(), "r");
  ASSERT_NE(fp, nullptr);
  reset_file_reader();
  lineno = 0;
  int lev;
  char *xref, *tag, *val;
  const char* msg;
  ASSERT_EQ(file_to_line(fp, tt.get(), &lev, &xref, &tag, &val, &msg), 1);
  EXPECT_STREQ(xref, "@P1@");
  ASSERT_EQ(file_to_line(fp, tt.get(), &lev, &xref, &tag, &val, &msg), 1);
  // 250 letters become 500, and with the 7 characters before them the line has 507, within the
  // limit.
  EXPECT_EQ(std::string(val), std::string(500, 'y'));
  // The translation fills the line buffer's 513 characters: too long.
  EXPECT_EQ(file_to_line(fp, tt.get(), &lev, &xref, &tag, &val, &msg), 0);
  // As read, the line has only 261 characters. Translated it has 7 + 504 + 2 = 513, so the length
  // is judged after the translation.
  EXPECT_STREQ(msg, "Line 3: This line is too long.");
  ASSERT_EQ(file_to_line(fp, tt.get(), &lev, &xref, &tag, &val, &msg), 1);
  EXPECT_STREQ(tag, "yyyy");
  EXPECT_EQ(lineno, 5);
  std::fclose(fp);
  reset_file_reader();
}

}  // namespace
