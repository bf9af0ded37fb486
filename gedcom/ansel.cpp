#include "gedcom/ansel.h"

#include <array>

namespace {

struct Entry {
  unsigned char byte;
  char32_t code;
};

// The published code table (ANSI/NISO Z39.47 with the extensions GEDCOM
// uses): byte, Unicode character.
constexpr Entry entries[] = {
    {0xA1, 0x0141},  // latin capital letter L with stroke
    {0xA2, 0x00D8},  // latin capital letter O with stroke
    {0xA3, 0x0110},  // latin capital letter D with stroke
    {0xA4, 0x00DE},  // latin capital letter thorn
    {0xA5, 0x00C6},  // latin capital letter AE
    {0xA6, 0x0152},  // latin capital ligature OE
    {0xA7, 0x02B9},  // modified letter prime
    {0xA8, 0x00B7},  // middle dot
    {0xA9, 0x266D},  // music flat sign
    {0xAA, 0x00AE},  // registered sign
    {0xAB, 0x00B1},  // plus-minus sign
    {0xAC, 0x01A0},  // latin capital letter O with horn
    {0xAD, 0x01AF},  // latin capital letter U with horn
    {0xAE, 0x02BC},  // alif - modifier letter right half ring
    {0xB0, 0x02BB},  // ayn - modifier letter left half ring
    {0xB1, 0x0142},  // latin small letter L with stroke
    {0xB2, 0x00F8},  // latin small letter O with stroke
    {0xB3, 0x0111},  // latin small letter D with stroke
    {0xB4, 0x00FE},  // latin small letter thorn
    {0xB5, 0x00E6},  // latin small letter AE
    {0xB6, 0x0153},  // latin small ligature OE
    {0xB7, 0x02BA},  // modified letter double prime
    {0xB8, 0x0131},  // latin small letter dotless i
    {0xB9, 0x00A3},  // british pound sign
    {0xBA, 0x00F0},  // latin small letter eth
    {0xBC, 0x01A1},  // latin small letter O with horn
    {0xBD, 0x01B0},  // latin small letter U with horn
    {0xBE, 0x25A1},  // empty box
    {0xBF, 0x25A0},  // black box
    {0xC0, 0x00B0},  // degree sign
    {0xC1, 0x2113},  // script small L
    {0xC2, 0x2117},  // sound recording copyright
    {0xC3, 0x00A9},  // copyright sign
    {0xC4, 0x266F},  // music sharp sign
    {0xC5, 0x00BF},  // inverted question mark
    {0xC6, 0x00A1},  // inverted exclamation mark
    {0xC8, 0x20AC},  // euro sign
    {0xCD, 0x0065},  // midline e
    {0xCE, 0x006F},  // midline o
    {0xCF, 0x00DF},  // es zet - latin small letter sharp S
    {0xE0, 0x0309},  // combining hook above
    {0xE1, 0x0300},  // combining grave accent
    {0xE2, 0x0301},  // combining acute accent
    {0xE3, 0x0302},  // combining circumflex accent
    {0xE4, 0x0303},  // combining tilde
    {0xE5, 0x0304},  // combining macron
    {0xE6, 0x0306},  // combining breve
    {0xE7, 0x0307},  // combining dot above
    {0xE8, 0x0308},  // combining diaeresis
    {0xE9, 0x030C},  // combining caron
    {0xEA, 0x030A},  // combining ring above
    {0xEB, 0xFE20},  // combining ligature left half
    {0xEC, 0xFE21},  // combining ligature right half
    {0xED, 0x0315},  // combining comma above right
    {0xEE, 0x030B},  // combining double acute accent
    {0xEF, 0x0310},  // combining candrabindu
    {0xF0, 0x0327},  // combining cedilla
    {0xF1, 0x0328},  // combining ogonek
    {0xF2, 0x0323},  // combining dot below
    {0xF3, 0x0324},  // combining diaeresis below
    {0xF4, 0x0325},  // combining ring below
    {0xF5, 0x0333},  // combining double low line
    {0xF6, 0x0332},  // combining low line
    {0xF7, 0x0326},  // combining comma below
    {0xF8, 0x031C},  // combining left half ring below
    {0xF9, 0x032E},  // combining breve below
    {0xFA, 0xFE22},  // combining double tilde left half
    {0xFB, 0xFE23},  // combining double tilde right half
    {0xFC, 0x0338},  // diacritic slash through char
    {0xFE, 0x0313},  // combining comma above
};

constexpr std::array<char32_t, 128> make_table() {
  std::array<char32_t, 128> t{};
  for (const Entry& e : entries) t[e.byte - 0x80] = e.code;
  return t;
}

constexpr std::array<char32_t, 128> table = make_table();

}  // namespace

char32_t ansel_char(unsigned char b) { return b < 0x80 ? b : table[b - 0x80]; }

bool ansel_combining(unsigned char b) { return b >= 0xE0 && table[b - 0x80] != 0; }
