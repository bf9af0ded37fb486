// The ANSEL character set (the GEDCOM 5.5 default): bytes below 0x80 are
// ASCII; bytes from 0xE0 are combining marks, written before the letter
// they go with (Unicode writes them after it).
#pragma once

// The Unicode character of an ANSEL byte; 0 for a byte that has none.
char32_t ansel_char(unsigned char b);
// True for the bytes that are combining marks.
bool ansel_combining(unsigned char b);
