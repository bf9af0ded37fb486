// Character sets: how a file's set is chosen, ANSEL's combining marks,
// and what becomes of bytes that are not valid in the set, with the lines
// the warnings name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gedcom/charset.h"
#include "gedcom/decode.h"

namespace {

using namespace std::string_literals;

// Checks how the bytes of a GEDCOM file become UTF-8, one step at a time. choose_charset is given
// the start of a file as a string and must say which set it is in and how it knows; decode_text is
// given bytes with their set and must return the text and the notes for the user. Both run from
// tables of small cases, and valid_utf8 has a table of its own. The last test sends temporary
// files of about five megabytes through GedcomInput and uses decode_text on the same bytes as its
// yardstick, so it relies on what the decode table establishes.
struct ChoiceCase {
  const char* name;
  std::string head;
  CharsetChoice::How how;
  Charset charset;  // for mark and declared
  int line;         // of the CHAR line
  // Bytes of the mark that come before the text: 3 for UTF-8, 2 for UTF-16, and 0 when UTF-16 is
  // recognised by its zero bytes alone.
  std::size_t skip;
};

const ChoiceCase choice_cases[] = {
    {"UTF-8 mark wins over the header", "\xEF\xBB\xBF" "0 HEAD\n1 CHAR ANSEL\n", CharsetChoice::mark,
     Charset::utf8, 0, 3},
    {"UTF-16LE with its mark", "\xFF\xFE" "0\0 \0H\0"s, CharsetChoice::mark, Charset::utf16le, 0, 2},
    {"UTF-16BE with its mark", "\xFE\xFF\0" "0\0 "s, CharsetChoice::mark, Charset::utf16be, 0, 2},
    {"UTF-16LE without a mark", "0\0 \0H\0"s, CharsetChoice::mark, Charset::utf16le, 0, 0},
    {"UTF-16BE without a mark", "\0" "0\0 \0H"s, CharsetChoice::mark, Charset::utf16be, 0, 0},
    {"ANSEL", "0 HEAD\n1 SOUR X\n1 CHAR ANSEL\n2 VERS ANSI Z39.47-1985\n0 @I1@ INDI\n",
     CharsetChoice::declared, Charset::ansel, 3, 0},
    {"ANSI, with CR LF ends", "0 HEAD\r\n1 SOUR X\r\n\r\n1 CHAR ANSI\r\n", CharsetChoice::declared,
     Charset::cp1252, 4, 0},
    {"IBM WINDOWS", "0 HEAD\n1 CHAR IBM WINDOWS\n", CharsetChoice::declared, Charset::cp1252, 2, 0},
    {"IBMPC", "0 HEAD\n1 CHAR IBMPC\n", CharsetChoice::declared, Charset::cp437, 2, 0},
    {"IBMPC version 850", "0 HEAD\n1 CHAR IBMPC\n2 VERS 850\n", CharsetChoice::declared,
     Charset::cp850, 2, 0},
    {"MACINTOSH, CR ends", "0 HEAD\r1 CHAR Macintosh\r", CharsetChoice::declared, Charset::macroman, 2, 0},
    {"ASCII", "0 HEAD\n1 CHAR ASCII\n", CharsetChoice::declared, Charset::ascii, 2, 0},
    {"UNICODE in a file of bytes is UTF-8", "0 HEAD\n1 CHAR UNICODE\n", CharsetChoice::declared,
     Charset::utf8, 2, 0},
    {"GEDCOM 7 is UTF-8", "0 HEAD\n1 GEDC\n2 VERS 7.0\n0 @I1@ INDI\n", CharsetChoice::declared,
     Charset::utf8, 0, 0},
    {"a name Kinloom does not know", "0 HEAD\n1 CHAR KOI8-R\n", CharsetChoice::unknown, Charset::utf8, 2, 0},
    {"no CHAR line", "0 HEAD\n1 SOUR X\n0 @I1@ INDI\n1 CHAR ANSEL\n", CharsetChoice::undeclared,
     Charset::utf8, 0, 0},
    {"no header", "0 @I1@ INDI\n1 CHAR ANSEL\n", CharsetChoice::undeclared, Charset::utf8, 0, 0},
    {"CHAR below another line is not the header's", "0 HEAD\n1 NOTE x\n2 CHAR ANSI\n",
     CharsetChoice::undeclared, Charset::utf8, 0, 0},
};

TEST(Charset, ChosenByMarkThenHeader) {
  for (const ChoiceCase& c : choice_cases) {
    SCOPED_TRACE(c.name);
    CharsetChoice got = choose_charset(c.head);
    EXPECT_EQ(got.how, c.how);
    // For undeclared and unknown the utf8 in the table only fills the field; the set is left
    // unchecked there.
    if (c.how == CharsetChoice::mark || c.how == CharsetChoice::declared) {
      EXPECT_EQ(got.charset, c.charset);
    }
    EXPECT_EQ(got.line, c.line);
    EXPECT_EQ(got.skip, c.skip);
  }
}

struct DecodeCase {
  const char* name;
  Charset cs;
  std::string in;
  std::string out;
  // The full texts in the order they are reported, one for each line and kind of problem, not one
  // for each byte.
  std::vector<std::string> notes;
};

const DecodeCase decode_cases[] = {
    // ANSEL: each mark follows its letter, and the result is composed.
    {"acute before e", Charset::ansel, "Jos\xE2" "e\n", "Jos\u00E9\n", {}},
    {"every mark of a word", Charset::ansel, "M\xE8uller \xF0" "Cedille \xE4n \xEA" "A\n",
     "M\u00FCller \u00C7edille \u00F1 \u00C5\n", {}},
    {"two marks on one letter", Charset::ansel, "\xE3\xE2" "a\n", "\u1EA5\n", {}},
    {"a mark with no composed form stays after its letter", Charset::ansel, "\xF2x\n", "x\u0323\n", {}},
    {"a mark on a letter from the upper half", Charset::ansel, "\xE2\xA2\n", "\u01FE\n", {}},
    {"a mark before a space", Charset::ansel, "a\xE2 b\n", "a \u0301b\n", {}},
    {"letters of the upper half", Charset::ansel, "\xA1\xB1\xA5\xB5\xCF\xC3\xB9\n",
     "\u0141\u0142\u00C6\u00E6\u00DF\u00A9\u00A3\n", {}},
    {"a mark at the end of a line", Charset::ansel, "abc\xE2\r\nd\xE2",
     "abc \u0301\r\nd \u0301",
     {"Line 1: An ANSEL diacritic at the end of the line has no letter after it; it was kept on a space.",
      "Line 2: An ANSEL diacritic at the end of the line has no letter after it; it was kept on a space."}},
    {"ANSEL bytes without a character", Charset::ansel, "x\n\xD5\x81y\n",
     "x\n\u00D5\uFFFDy\n",
     {"Line 2: Bytes that are not ANSEL were read as Windows-1252: 0xD5.",
      "Line 2: Bytes that are not ANSEL were replaced with U+FFFD: 0x81."}},
    // Code pages.
    {"Windows-1252", Charset::cp1252, "Fran\xE7oise M\xFCller \x80\n", "Fran\u00E7oise M\u00FCller \u20AC\n", {}},
    {"a byte Windows-1252 has no character for", Charset::cp1252, "a\n\nb\x81\x8D\n",
     "a\n\nb\uFFFD\uFFFD\n", {"Line 3: Bytes that are not Windows-1252 were replaced with U+FFFD: 0x81 0x8D."}},
    {"code page 437", Charset::cp437, "\x82\x81\xE1\xE3\n", "\u00E9\u00FC\u00DF\u03C0\n", {}},
    {"code page 850", Charset::cp850, "\x9B\xD0\xE7\n", "\u00F8\u00F0\u00FE\n", {}},
    {"Mac OS Roman", Charset::macroman, "\x8E\x9A\xBF\r", "\u00E9\u00F6\u00F8\r", {}},
    {"ASCII with bytes above it", Charset::ascii, "a\n\xE9t\xE9\n", "a\n\u00E9t\u00E9\n",
     {"Line 2: Bytes that are not ASCII were read as Windows-1252: 0xE9 0xE9."}},
    // UTF-8 that is not valid.
    {"UTF-8 with stray bytes", Charset::utf8, "ok \u00E9\n\xE9t\xC3\n\x81\xED\xA0\x80\n",
     "ok \u00E9\n\u00E9t\u00C3\n\uFFFD\u00ED\u00A0\u20AC\n",
     {"Line 2: Bytes that are not UTF-8 were read as Windows-1252: 0xE9 0xC3.",
      "Line 3: Bytes that are not UTF-8 were read as Windows-1252: 0xED 0xA0 0x80.",
      "Line 3: Bytes that are not UTF-8 were replaced with U+FFFD: 0x81."}},
    {"many bad bytes are named up to eight", Charset::utf8, std::string(10, '\xE9'),
     "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",
     {"Line 1: Bytes that are not UTF-8 were read as Windows-1252: "
      "0xE9 0xE9 0xE9 0xE9 0xE9 0xE9 0xE9 0xE9 ...."}},
    // UTF-16.
    {"UTF-16LE with a character beyond the first plane", Charset::utf16le,
     "J\0\xE9\0\n\0=\xD8\0\xDE\r\0\n\0"s, "J\u00E9\n\U0001F600\r\n", {}},
    {"UTF-16BE, a lone surrogate and an odd byte", Charset::utf16be,
     "\0a\0\n\xD8\0\0b\0\n\0c\0"s, "a\n\uFFFDb\nc\uFFFD",
     {"Line 2: Bytes that are not UTF-16 were replaced with U+FFFD: 0xD800.",
      "Line 3: Bytes that are not UTF-16 were replaced with U+FFFD: 0x00."}},
    {"line ends of every kind are counted as the reader counts them", Charset::cp1252,
     "a\n\rb\r\r\n\x81\n", "a\n\rb\r\r\n\uFFFD\n",
     {"Line 4: Bytes that are not Windows-1252 were replaced with U+FFFD: 0x81."}},
};

TEST(Decode, TextOfEachSetIsUtf8AndNothingIsDroppedSilently) {
  for (const DecodeCase& c : decode_cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    std::vector<FileNote> notes;
    // Bad bytes are no failure: decode_text returns true for them too and reports them only
    // through the notes.
    ASSERT_TRUE(decode_text(c.in, c.cs, &out, &notes));
    EXPECT_EQ(out, c.out);
    std::vector<std::string> texts;
    // Only the texts are compared; they begin with the line number, so a wrong count still shows.
    for (const FileNote& n : notes) texts.push_back(n.text);
    EXPECT_EQ(texts, c.notes);
    EXPECT_TRUE(valid_utf8(out));
  }
}

TEST(Decode, Utf8Validity) {
  // The last two texts put the bad byte right after 8 and 16 ASCII bytes, so a check that steps
  // over ASCII in blocks must still examine what is left. F4 90 80 80 would be U+110000, the first
  // value past the limit.
  struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"plain ASCII long enough for the fast path", true},
      {"\u00E9\u4E2D\U0001F600 and more text after it", true},
      {"\xC0\xAF", false},            // overlong
      {"\xE0\x80\xAF", false},        // overlong
      {"\xED\xA0\x80", false},        // a surrogate
      {"\xF4\x90\x80\x80", false},    // above U+10FFFF
      {"abcdefgh\xC3", false},        // cut short at the end
      {"abcdefghijklmnop\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_utf8(c.text), c.valid) << c.text;
}

// A file of several megabytes is looked at in pieces, the pages of each
// given back once passed: characters cut by any piece of a power-of-two
// size, and problems far apart (the lines between them counted again),
// come out as they do from the text held whole.
TEST(Decode, LargeFileReadsAsItsWholeText) {
  constexpr std::size_t MB = std::size_t{1} << 20;
  // A file of the header and lines of a's, with an e acute cut at every
  // megabyte of the file and the given bytes put at the given places.
  auto file = [&](const std::string& head, std::vector<std::pair<std::size_t, char>> put) {
    std::string text = head + std::string(5 * MB, 'a');
    // Makes lines of 63 a's and a newline. The newlines never fall on the two bytes replaced
    // below: with the 20-byte UTF-8 head they are at 83, 147 and so on, 19 beyond a multiple of
    // 64, while the e acute takes the last byte before a megabyte and the first one after it.
    for (std::size_t i = head.size() + 63; i < text.size(); i += 64) text[i] = '\n';
    for (std::size_t k = 1; k <= 4; ++k) text.replace(k * MB - 1, 2, "\xC3\xA9");
    for (auto [at, c] : put) text[at] = c;
    return text;
  };
  const std::vector<std::pair<std::size_t, char>> near_ends = {{100, '\xE9'}, {5 * MB - 100, '\xE9'}};
  struct {
    const char* name;
    std::string text;
    // Whether the input must write a converted copy; a valid UTF-8 file is read as it is.
    bool copied;
  } cases[] = {
      {"UTF-8", file("0 HEAD\n1 CHAR UTF-8\n", {}), false},
      {"UTF-8 with a stray byte near each end", file("0 HEAD\n1 CHAR UTF-8\n", near_ends), true},
      {"ANSI", file("0 HEAD\n1 CHAR ANSI\n", near_ends), true},
      {"ASCII", "0 HEAD\n1 CHAR ASCII\n" + std::string(5 * MB, 'a') + "\xE9\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FilePtr in(std::tmpfile());
    ASSERT_TRUE(in);
    ASSERT_EQ(std::fwrite(c.text.data(), 1, c.text.size(), in.get()), c.text.size());
    // Moves what stdio still buffers into the file, so that it is there for a reader that does not
    // go through this stream's buffer.
    ASSERT_EQ(std::fflush(in.get()), 0);
    GedcomInput input;
    std::string why;
    ASSERT_TRUE(input.open(in.get(), "big.ged", &why)) << why;
    EXPECT_EQ(input.copied(), c.copied);
    // Reading starts from the beginning wherever open left the position.
    std::rewind(input.fp());
    std::string read;
    char buf[1 << 16];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, input.fp())) > 0;) read.append(buf, n);
    std::string whole;
    std::vector<FileNote> whole_notes;
    if (c.copied) {
      // Decodes with the set the input chose, so this compares two ways of decoding and leaves the
      // choice itself to choice_cases. No head here begins with a mark, so the text can be passed
      // from its first byte.
      ASSERT_TRUE(decode_text(c.text, input.charset(), &whole, &whole_notes));
    } else {
      // whole_notes stays empty here, so a file that is not copied must also come without notes.
      whole = c.text;
    }
    // EXPECT_EQ would print both texts, megabytes of them, on a mismatch.
    EXPECT_TRUE(read == whole);
    // Must stop the test on a mismatch, as the loop below indexes both lists by the length of one.
    ASSERT_EQ(input.notes().size(), whole_notes.size());
    for (std::size_t i = 0; i < whole_notes.size(); ++i) {
      EXPECT_EQ(input.notes()[i].line, whole_notes[i].line);
      EXPECT_EQ(input.notes()[i].text, whole_notes[i].text);
    }
  }
}

}  // namespace
