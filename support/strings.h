// Small string and character routines used throughout Kinloom, and the
// search-path rules by which files and database directories are found.
// Character classes are ASCII only; text is handled as bytes.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Longest input of lower/upper/trim; longer inputs are refused or cut
// exactly as the routines below say.
inline constexpr std::size_t MAXLINELEN = 512;

// A class code: ' ' for white space, '0' for digits, 'a' for ASCII letters,
// otherwise the character itself.
int chartype(int c);
// These are called for every character of many texts: inline.
inline bool iswhite(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool isletter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }  // A-Z, a-z
inline bool isdigit_ascii(int c) { return c >= '0' && c <= '9'; }
bool isnumeric(const char* str);  // false for null; true for ""
inline int kl_toupper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
inline int kl_tolower(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

std::string strconcat(std::string_view s1, std::string_view s2);
std::string lower(std::string_view str);
std::string upper(std::string_view str);
std::string capitalize(std::string_view str);  // lower, then first upper

// A copy cut after len characters (len < 0 counts as 0, > 512 as 512);
// nullopt when str is longer than 512 characters.
std::optional<std::string> trim(std::string_view str, int len);

// Removes trailing white space in place / tests for all white space.
void striptrail(std::string& s);
bool allwhite(std::string_view s);

// The file to use for name under the colon-separated search path: name
// itself when path is empty or name begins with '/' or '.', else the first
// directory of path holding an entry of that name (the search stops at an
// empty component), else name. nullopt for an empty name.
std::optional<std::string> filepath(std::string_view name, std::string_view mode,
                                    std::string_view path);

struct FileCloser {
  void operator()(std::FILE* fp) const { if (fp) std::fclose(fp); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// filepath, then that file opened with mode; null when either fails. When
// pfound is given it receives the name that was opened.
FilePtr fopenpath(std::string_view name, const char* mode, std::string_view path,
                  std::string* pfound = nullptr);

// A file name typed at a prompt: "~/" at its start stands for the home
// directory ($HOME, else the user's home in the password file), as in a
// shell; any other name is returned as it is.
std::string expand_home(std::string_view name);

// A message that names a failure, with the system's reason for it (the
// text of err) put in parentheses before its closing full stop:
// "Could not open file x.ged (Permission denied)."
std::string with_reason(std::string_view text, int err);

// The last component of path (one trailing '/' dropped); nullopt for "".
std::optional<std::string> lastpathname(std::string_view path);

// printf into a std::string.
std::string strprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vstrprintf(const char* fmt, std::va_list ap);

// True when text is well-formed UTF-8 (no stray continuation bytes, no
// overlong forms, no surrogates, nothing beyond U+10FFFF).
bool valid_utf8(std::string_view text);
// The length of the valid UTF-8 character at p (before e), 0 when none
// begins there.
std::size_t utf8_char_len(const unsigned char* p, const unsigned char* e);
// The byte length of the longest leading part of text that is at most
// max_bytes long and does not end inside a UTF-8 character.
std::size_t utf8_prefix_len(std::string_view text, std::size_t max_bytes);

// Appends the UTF-8 form of the character c to out.
void append_utf8(std::string& out, char32_t c);
