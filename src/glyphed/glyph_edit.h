// Glyph editing screens: command codes, the character set and edit windows, the palette, the
// glyph size dialog and the rename dialog.
#pragma once

#include <cstdint>
#include <string>

struct FontEditorState;

// Command codes of ReadCommand.
constexpr uint8_t kCmdEsc = 0;
constexpr uint8_t kCmdTab = 2;
constexpr uint8_t kCmdEnter = 3;
constexpr uint8_t kCmdLeft = 9;
constexpr uint8_t kCmdRight = 10;
constexpr uint8_t kCmdUp = 11;
constexpr uint8_t kCmdDown = 12;
constexpr uint8_t kCmdHome = 15;
constexpr uint8_t kCmdEnd = 16;
constexpr uint8_t kCmdPgUp = 17;
constexpr uint8_t kCmdPgDn = 18;
constexpr uint8_t kCmdF1 = 101;
constexpr uint8_t kCmdF10 = 110;
constexpr uint8_t kCmdSpace = 111;
constexpr uint8_t kCmdDel = 112;
constexpr uint8_t kCmdAltX = 200;
constexpr uint8_t kCmdDigit1 = 201;
constexpr uint8_t kCmdDigit5 = 205;
constexpr uint8_t kCmdAltC = 223;
constexpr uint8_t kCmdAltF = 224;
constexpr uint8_t kCmdOther = 254;
constexpr uint8_t kCmdMouse = 255;

// Reads one event and returns its command; a mouse press is stored as the last mouse position.
uint8_t ReadCommand(FontEditorState& ed);
void OpenCharsetWindows(FontEditorState& ed);
void DrawCurrentGlyph(FontEditorState& ed);
void ShowPalette(FontEditorState& ed, bool open);
// The glyph size dialog; width and height in-out; true when ended with Enter.
bool AskMatrixSize(FontEditorState& ed, int& width, int& height);
void ChangeFontName(FontEditorState& ed, std::string& name);
