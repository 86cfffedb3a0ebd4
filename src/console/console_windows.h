// Console windows and text output.
//
// A stack of rectangular text windows on the 80 x 25 screen, each with a frame style and a
// colour scheme; a text writer that understands the control bytes of window text; standard
// output bound to the current window; the screen saved at start and around child programs.
//
// Window text control bytes: 03h centres, 12h right-aligns, 0Ch left-aligns the current line
// piece; CR returns to column 1; LF moves down one row (scrolling on the last row); '~', 7Fh
// and EDh toggle highlight bits 1, 2 and 4, which pick the attribute of the window's colour
// scheme. A highlight or an alignment lasts until the next line break, control code or wrap.
//
// Every routine that works on the current window does nothing when no window is open.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_platform.h"

// Column, row: 1-based screen position of the outer top-left corner; width, height: outer size.
struct WindowRect {
  int16_t column = 1, row = 1, width = 0, height = 0;
};

// One window of the stack; the stack owns it from OpenWindow until it is closed.
struct WindowRec {
  WindowRec* opener = nullptr;  // the window that was current when this one was opened
  int16_t column = 0, row = 0;  // 0-based screen position of the outer top-left corner
  int16_t inner_width = 0, inner_height = 0;  // the writable area
  int16_t outer_width = 0, outer_height = 0;
  int16_t cursor_col = 1, cursor_row = 1;     // 1-based inside the writable area
  std::vector<ScreenCell> background;         // the screen under the window
  uint8_t frame_style = 0;  // 2 single frame, 3 frame with shadow, else plain
  uint8_t scheme = 0;       // index into ColourSchemes
};

// Frame styles.
constexpr uint8_t kFramePlain = 0;
constexpr uint8_t kFrameSingle = 2;
constexpr uint8_t kFrameShadow = 3;

// 10 schemes: byte 0 the fill character, bytes 1-8 the attributes of highlight states 0-7.
// The frame is drawn in state 2, a title in state 4; scheme 5 holds the button colours.
extern const uint8_t ColourSchemes[10][9];

// The window that receives output, cursor moves and clears; nullptr when none is open.
WindowRec* CurrentWindow();

// Opens a window on top of the others, makes it current and draws it; returns its number
// (1-based position in the window list).
int OpenWindow(const WindowRect& rect, uint8_t style, uint8_t scheme);
// Closes the current window: its background comes back and the window that was current when
// it was opened becomes current again.
void CloseCurrentWindow();
// Closes every window, then writes the start screen back with its cursor position.
void CloseAllWindows();
// Makes the n-th window current (n below 1: the first; above the count: the last).
void SelectWindow(int n);
// The number of windows; 1 when none is open.
int LastWindowNumber();
// The position of the current window; 0 when none is open; the count when the current window
// is not in the list.
int CurrentWindowNumber();

// Sets the current window's cursor; a negative value leaves that coordinate as it is.
void MoveCursorTo(int column, int row);
uint8_t GetCursorColumn();
uint8_t GetCursorRow();
// Moves the screen cursor to the current window's cursor cell.
void PlaceHardwareCursor();

// Writes text into the current window at its cursor. Wrap mode continues an overlong line on
// the next row; cut mode drops the rest of it up to the next CR. Each call is one write: the
// alignment and highlight start afresh, and a pending break request is handled at its end.
void WriteWindowText(std::string_view text, bool wrap);
// MoveCursorTo, then WriteWindowText in cut mode.
void WriteAt(int column, int row, std::string_view text);

// These work on the inner area where the writer puts text: one cell in from the outer corner of
// a framed window, from the corner of a plain one.
void ScrollWindowUp();
void ClearWindow();
void ClearToLineEnd(int row);
// Fills one inner row (1-based) of the current window with the fill cell.
void ClearWindowRow(int row);

// Cursor shape in scan lines; a start not below the end hides the cursor (-1 hides it).
void SetCursorShape(int start, int end);

// Around a child program: saves the whole screen (and clears it when asked), shows the cursor
// at the top-left corner and gives the terminal back in its normal mode.
void SaveAndClearScreen(bool clear);
// Takes the terminal again and writes the saved screen back; hides the cursor.
void RestoreSavedScreen();

// Standard output as the window text device: what is written goes to the current window in
// wrap mode (nothing when no window is open). One call is one write. Bytes pass unchanged: end
// a line with CR LF ("\r\n", or WriteLnStdOut); a lone LF moves down and keeps the column.
void WriteStdOut(std::string_view text);
// The text followed by CR LF.
void WriteLnStdOut(std::string_view text = {});
// Binds a stream to the window text device (128-byte buffer, flushed after every output
// operation). An input stream reads as empty. Output written through a stream is not a
// point where a break request is handled (streams swallow exceptions); WriteStdOut is.
void AssignWindowText(std::ostream& out);
void AssignWindowText(std::istream& in);

// Unit start: takes the terminal, flushes the keyboard, saves the start screen, hides the
// cursor, binds standard input and output to the window text device, sets the help hook to
// its default and installs the break handling.
void InitConsoleUnit();
// Unit end (also run at process exit): closes all windows, writes the start screen back and
// shows the cursor.
void RestoreScreenAtExit();
// Ends a started console unit as at exit and lets InitConsoleUnit start it again. The programs
// never call it; the unit tests begin every test with it.
void ResetConsoleUnit();
