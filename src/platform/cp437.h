// CP437, the character set of every text, and its Unicode form for the terminal.
#pragma once

#include <cstdint>
#include <string>

// The Unicode code point that shows a CP437 byte. Control bytes map to their glyphs
// (01h is a smiling face, 1Bh a left arrow), 00h to a blank.
char32_t Cp437ToUnicode(uint8_t byte);

// Appends the UTF-8 form of the CP437 byte's glyph.
void AppendCp437AsUtf8(std::string& out, uint8_t byte);

// The CP437 byte of a typed character; -1 when CP437 has no such character.
// Code points below 80h map to themselves.
int UnicodeToCp437(char32_t cp);
