// Line-break and comment rules shared by every text parser.
//
// A line ends at the first CR or LF, whichever comes first; CR LF is one break, and a CR or
// an LF alone is one break too. Lines are cut at 255 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Comment characters as one value: the low byte is looked for first, the high byte
// (0 = none) second.
constexpr uint16_t kConfigComment = ';';                    // configuration and KTX files
constexpr uint16_t kAreaFileComment = '%' | (';' << 8);     // the area file

// Characters before the first line break, else the length.
int LengthToLineBreak(std::string_view buffer);

// 0-based offset of the first line break; -1 when there is none or the buffer is empty.
int IndexOfLineBreak(std::string_view buffer);

// 2 for CR LF at the start, 1 for CR or LF alone (a CR as the last byte counts 1), else 0.
int LineBreakSize(std::string_view buffer);

// Offset just after the first line break (a CR and the LF that directly follows it within the
// buffer count as one); -1 when there is none.
int NextLineOffset(std::string_view buffer);

// Looks back from buffer[index] over count bytes (that byte first) for the nearest CR or LF
// and returns the offset, relative to index, of the byte after it: 0 means index is at the
// start of a line, 1 that it is on a line break. Without one it returns -count; a count of 0
// gives 0. The look never goes before the buffer's start.
int FindLineStartBefore(std::string_view buffer, std::size_t index, int count);

// The line at the start of rest: the text before the first line break, or all of rest when
// there is none, cut at 255 characters. The whole line and the break that directly follows
// it are consumed from rest.
std::string TakeBufferLine(std::string_view& rest);

// The text before the first separator, or when there is none before the line break the text
// before the line break; at most 255 characters. Nothing is consumed.
std::string TakeFieldOrLine(std::string_view buffer, char separator);

// Cuts the line at its first unquoted comment character (the first one given is looked for
// over the whole line before the second), removes bytes up to 20h from both ends and turns
// the tabs left inside into blanks. Double quotes pair from the line start; a quote without a
// partner protects nothing.
std::string StripCommentAndTrim(std::string_view text, uint16_t comment_chars);

// Every line break of a text given in pieces made CR LF: a CR LF stays, a CR or an LF alone
// gets its partner. A CR LF pair split between two pieces stays one break.
struct CrLfLineEnds {
  bool after_cr = false;  // the last byte converted was a CR
  // Appends the converted piece to `out`.
  void Convert(std::string_view piece, std::string& out);
  // Appends what a CR at the very end still needs.
  void Finish(std::string& out);
};
// The whole text at once.
std::string WithCrLfLineEnds(std::string_view text);
