// Text-buffer primitives and the readers of compiled template text.
//
// A text buffer is a std::string of bytes (any value, CR, LF, NUL and FFh included). It grows as
// needed, so an entry with long inserted texts never overflows. Positions are 0-based offsets.
//
// In compiled text the byte FFh followed by a code (00h..2Ah) is a variable's code pair. Every
// bracket scan skips a bracket that directly follows such an FFh, because the codes 28h and 29h
// are brackets. The attribute byte of a colour group (16h 01h 10h attr) may be FFh too; it is
// not a code, so a colour group never reads as a variable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr char kCodeByte = '\xFF';

// Inserts text at pos (raw: code pairs in text stay code pairs).
void BufInsertString(std::string& buf, std::size_t pos, std::string_view text);
// Inserts a value that a variable gives (a name, a description, a setting): every FFh byte in it
// becomes a blank, so no inserted text can be read as a code pair.
void InsertValueText(std::string& buf, std::size_t pos, std::string_view text);
// Removes count bytes at pos (nothing when count is 0).
void BufDeleteBytes(std::string& buf, std::size_t pos, std::size_t count);
// Copies text into the buffer, replacing its contents; returns the length.
std::size_t BufFromString(std::string& buf, std::string_view text);

// Whether the byte at i is the FFh of a code pair (not the attribute byte of a colour group).
bool IsCodeFF(std::string_view buf, std::size_t i);
// Whether the buffer holds any code-pair FFh.
bool HasCodeByte(std::string_view buf);
// Offset of the first code pair FFh + code, or npos.
std::size_t FindCodePair(std::string_view buf, uint8_t code);
// The codes below 64 that FindCodePair finds in the buffer: bit n set for code n.
uint64_t CodePairsIn(std::string_view buf);

// The number of bytes the bracket group at pos occupies, both outer brackets included; counting
// stops at the end of the buffer when the group is not closed. 0 when no "(" stands at pos.
std::size_t ParenGroupLength(std::string_view buf, std::size_t pos);
// The inner bytes of the group at pos; `length` receives ParenGroupLength.
std::string CopyParenGroup(std::string_view buf, std::size_t pos, std::size_t& length);
// The inner text of the group at pos (at most 255 characters); the whole group is removed.
std::string TakeParenArgString(std::string& buf, std::size_t pos);

// Reads the compiled arguments of one variable, in their compiled order.
struct ArgReader {
  std::string args;     // the argument list without its outer brackets
  std::size_t pos = 0;  // read position

  // The inner text of the group at the read position (empty when none stands there).
  std::string ReadGroupString();
  // The byte at the read position (0 at the end).
  uint8_t ReadArgByte();
  // Four bytes read as a hexadecimal number; bytes that are not hex digits give 0.
  int ReadHex4();
};

// Copies the argument list at pos of the buffer into a reader and removes it from the buffer.
ArgReader TakeArgList(std::string& buf, std::size_t pos);
