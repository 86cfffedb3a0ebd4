// The multi-line text editor: edits a text of CR LF separated lines in place inside the
// current framed window.
//
// Each line starts on a new row and is shown in pieces of W characters (W the window's inner
// width); a cursor k characters into its line stands on piece k div W, column k mod W + 1.
// The editor keeps the CR LF pairs whole: every edit inserts or removes a pair as one. The
// frame shows scroll marks on the right and the cursor's column and row on the top line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The editor's mode, owned by the run that edits: insert on as the run starts; Ins toggles it
// and the choice lasts across the edits the run makes with it.
struct EditorMode {
  bool insert = true;
};

// Edits the text until Esc, F2 or F3 and returns that key. The text never grows beyond
// `maximum` by editing; a refused insertion beeps. Line breaks that are not CR LF (a lone CR
// or a lone LF) are made CR LF first, so every break is one pair while editing. Typing inserts
// or overwrites as `mode` says; Ins toggles it there.
uint16_t EditTextBuffer(std::string& text, uint16_t maximum, EditorMode& mode);

// The movement routines; offsets stay within 0..text size. `width` is the window's inner width.
std::size_t StepRightInText(std::string_view text, std::size_t pos);
std::size_t StepLeftInText(std::string_view text, std::size_t pos);
std::size_t MoveToLineStart(std::string_view text, std::size_t pos);
std::size_t MoveToLineEndInWindow(std::string_view text, std::size_t pos, int width);
std::size_t WordRightInText(std::string_view text, std::size_t pos);
std::size_t WordLeftInText(std::string_view text, std::size_t pos);
std::size_t LineDownInText(std::string_view text, std::size_t pos, int width);
std::size_t LineUpInText(std::string_view text, std::size_t pos, int width);
// The length of the line from `pos` up to its CR or the text end, at most `width`.
std::size_t VisibleLineLength(std::string_view text, std::size_t pos, int width);
// The position of the first CR within `count` characters from `pos`, or -1.
long IndexOfCr(std::string_view text, std::size_t pos, std::size_t count);
// Column and row, each right-aligned in 3 characters, joined by ':'.
std::string FormatRowCol(int column, int row);
