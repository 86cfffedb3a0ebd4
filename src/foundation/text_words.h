// Word cutting: the routines with which the parsers take words out of configuration lines.
//
// Each takes a text and a 1-based position variable and moves the position on. A word is a
// run of characters up to a blank (20h). Results are texts of at most 255 characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The characters from the position up to the next blank (none skipped before them). The
// position moves to the first non-blank after the word, or past the end (length + 1) when the
// word reaches the end or only blanks follow it. When only blanks remain, the result is empty
// and the position stays; on a blank with a word after it, the result is empty and the
// position moves to that word.
std::string CutWord(std::string_view text, int& pos);

// CutWord with a-z turned to upper case (keywords, switches, selection values).
std::string CutWordUpper(std::string_view text, int& pos);

// CutWordUpper with a '\' appended unless it already ends with one or with '/' (an empty word
// gives "\").
std::string CutDirWord(std::string_view text, int& pos);

// CutWord converted by StrToIntDef with the default 0.
int32_t CutNumber(std::string_view text, int& pos);

// The text between an opening and a closing character ("..", (..), %..%), the opening one
// searched from the position and the closing one after it. The position moves to the first
// non-blank after the closing character (past the end when none follows). When either
// character is missing the result is empty and the position unchanged.
std::string CutDelimited(std::string_view text, int& pos, char open, char close);

// The rest of the text from the first non-blank at the position; when only blanks remain, the
// last blank. The position moves past the end.
std::string CutRest(std::string_view text, int& pos);
