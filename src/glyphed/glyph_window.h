// The font editor's own window unit: framed and shadowed windows on the 80 x 25 screen, each
// with a content buffer and a save-under buffer, header/footer/status lines with '~'
// highlights, a selection bar, the screen cursor, and the one-line input field.
//
// Coordinates: windows open at 1-based screen positions; text and cells use 0-based
// window-buffer coordinates (frame included); BarOn/BarOff/PaintAttr/GotoWindowXY use 1-based
// inner coordinates; mouse positions are 0-based screen cells.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_platform.h"

// Window flags.
constexpr uint16_t kWinExplode = 0x01;
constexpr uint16_t kWinExplodeCells = 0x02;
constexpr uint16_t kWinFrame = 0x04;
constexpr uint16_t kWinDesktop = 0x08;
constexpr uint16_t kWinShadow = 0x10;
constexpr uint16_t kWinCentredTitle = 0x20;
constexpr uint16_t kWinTitleNormal = 0x100;

// Colour pair: high byte the highlight attribute, low byte the normal one.
inline uint8_t NormalAttr(uint16_t pair) { return static_cast<uint8_t>(pair & 0xFF); }
inline uint8_t HighAttr(uint16_t pair) { return static_cast<uint8_t>(pair >> 8); }

struct ScreenWindowRec {
  int column = 0, row = 0;          // 0-based screen position of the top-left cell
  int width = 0, height = 0;        // frame and shadow included
  int inner_left = 0, inner_top = 0;  // 0-based screen position of the first inner cell
  int right_limit = 0, bottom_limit = 0;
  int cursor_col = 0, cursor_row = 0;  // 0-based inside the inner area
  uint16_t flags = 0;
  uint16_t text_colours = 0, frame_colours = 0, line_colours = 0, field_colours = 0;
  std::vector<ScreenCell> content;
  std::vector<ScreenCell> save_under;
  int saved_cursor_col = 0, saved_cursor_row = 0;
  bool auto_refresh = true;
  ScreenWindowRec* previous = nullptr;
  bool insert_mode = true;
};

// Unit state.
struct ScreenUnitState {
  ScreenWindowRec* current = nullptr;  // CurrentScreenWindow
  uint16_t default_colours = 0x1F1F;
  uint16_t default_line_colours = 0x7470;
  uint16_t default_field_colours = 0x303F;
  uint16_t bar_colours = 0x004E;
  uint8_t desktop_char = 0xB0, desktop_attr = 0x08;
  int explode_delay = 3;
  std::string saved_status_line;
  // The open windows; the unit owns them, callers hold plain pointers.
  std::vector<std::unique_ptr<ScreenWindowRec>> open_windows;
};
ScreenUnitState& ScreenUnit();
inline ScreenWindowRec* CurrentScreenWindow() { return ScreenUnit().current; }
void MakeWindowCurrent(ScreenWindowRec* window);

constexpr uint8_t kFrameTopLeft = 0xD5, kFrameTopRight = 0xB8, kFrameBottomLeft = 0xD4,
                  kFrameBottomRight = 0xBE, kFrameHorizontal = 0xCD, kFrameVertical = 0xB3;

void InitScreenUnit();
ScreenWindowRec* OpenScreenWindow(int column, int row, int width, int height, uint16_t flags,
                                  std::string_view title);
void CloseScreenWindow(ScreenWindowRec* window);
bool IsWindowOpen(const ScreenWindowRec* window);
void RefreshScreenWindow(ScreenWindowRec* window);
void ClearScreenWindow();
void WriteHeaderLine(std::string_view text);
void WriteFooterLine(std::string_view text);
void SetStatusLine(ScreenWindowRec* window, std::string_view text, bool keep);
void WriteScreenTextAt(int column, int row, std::string_view text);
void PutCell(int column, int row, uint8_t ch);
// Sets one cell of the current window directly (character and attribute).
void PutCellAttr(int column, int row, uint8_t ch, uint8_t attr);
void BarOn(int column, int row, int count);
void BarOff(int column, int row, int count);
void PaintAttr(int column, int row, int count, uint8_t attr);
void GotoWindowXY(int column, int row);
void PlaceScreenCursor(ScreenWindowRec* window);
// -1 hides the cursor; else high byte start line, low byte end line.
void SetScreenCursorShape(int shape);
void MoveBytes(const void* source, void* destination, std::size_t count);

// The visible width of a text ('~' not counted).
int VisibleWidth(std::string_view text);
// The text padded with blanks until its visible width is `width`.
std::string PadVisible(std::string_view text, int width);

// The one-line input field at buffer (column, row) of the current window.
std::string EditField(int column, int row, int width, std::string_view text,
                      bool clear_on_first_key, bool& cancelled);

// Push buttons: two-row windows without frame.
enum class ButtonKind { kOk, kYes, kNo, kCancel };
struct PushButton {
  ScreenWindowRec* window = nullptr;
  ButtonKind kind = ButtonKind::kOk;
  int hotkey_column = 4;  // 1-based
  int label_after = 4;    // label cells after the hotkey
  int label_width = 8;    // label cells (the shadow column not counted)
};
PushButton OpenOkButton(int column, int row);
PushButton OpenButton(int column, int row, ButtonKind kind);
inline PushButton OpenYesButton(int column, int row) { return OpenButton(column, row, ButtonKind::kYes); }
inline PushButton OpenNoButton(int column, int row) { return OpenButton(column, row, ButtonKind::kNo); }
inline PushButton OpenCancelButton(int column, int row) {
  return OpenButton(column, row, ButtonKind::kCancel);
}
void FocusButton(const PushButton& button);
void UnfocusButton(const PushButton& button);
// True when a 0-based screen cell lies on the button's label.
bool ButtonHit(const PushButton& button, int column, int row);
