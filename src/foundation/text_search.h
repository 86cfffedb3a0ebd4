// Case changes, searches and insertion on texts and counted buffers.
//
// Case changes are ASCII only: the other CP437 bytes are never changed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// a-z to A-Z, every other byte unchanged.
std::string UpperCaseStr(std::string_view text);
// A-Z to a-z, every other byte unchanged.
std::string LowerCaseStr(std::string_view text);

// 0-based offset of the first occurrence of the character, -1 when absent.
int IndexOfChar(std::string_view buffer, char c);

// 0-based offset of the first occurrence of the text, comparing bytes with bit 5 (20h)
// cleared on both sides: letters match in either case, and so do other pairs such as blank
// and NUL or '[' and '{'. -1 when absent, when the text is empty or longer than the buffer.
int IndexOfTextNoCase(std::string_view buffer, std::string_view text);

// The number of blanks before the first non-blank; a buffer of n blanks gives n - 1, an empty
// buffer 0.
int CountLeadingBlanks(std::string_view buffer);

// The count of blanks (20h) from `start` on (0 when `start` is at or past the end). Eight are
// passed at a time: an indentation of thirty blanks or so is looked at often.
std::size_t BlankRun(std::string_view text, std::size_t start);
// The count of blanks and TABs from `start` on: the indentation of a line that starts there.
std::size_t IndentLength(std::string_view text, std::size_t start);

// Characters before the first blank, the whole length when there is none.
int LengthToBlank(std::string_view buffer);

// Inserts the source before the 1-based position (a position beyond the end appends); the
// result is cut at 255 characters.
void InsertStr(std::string_view source, std::string& text, int pos);
