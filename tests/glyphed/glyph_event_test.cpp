/*
 * Checks how raw input becomes editor commands. ToInputEvent splits a key word into a character
 * (low byte) or, when that is zero, an extended code (high byte), and copies the cell of a mouse
 * press. ReadCommand takes the next queued input, maps it to a command and stores a press position
 * in the editor state.
 */
#include "glyphed/glyph_event.h"

#include <gtest/gtest.h>

#include "glyphed/font_editor.h"
#include "glyphed/glyph_edit.h"
#include "glyphed_test_util.h"

namespace {

TEST(GlyphEvent, ExtendedCodesAreUpperCased) {
  InputEvent key;
  key.kind = InputEvent::kKey;
  key.key = 0x6800;  // Alt-F1
  // 0x68 is the letter 'h' in ASCII, so upper-casing takes off 0x20 and gives 0x48, the code of
  // the Up key. That is why 0x6800 appears as kCmdUp in the command table below.
  EXPECT_EQ(ToInputEvent(key).code, 0x48);
  key.key = 0x6100;  // Ctrl-F4
  EXPECT_EQ(ToInputEvent(key).code, 0x41);
  key.key = 'a';
  InputEventRec rec = ToInputEvent(key);
  EXPECT_EQ(rec.kind, kEventKey);
  EXPECT_EQ(rec.character, 'a');
  EXPECT_EQ(rec.code, 0);
  InputEvent press;
  press.kind = InputEvent::kMouse;
  press.col = 79;
  press.row = 24;
  rec = ToInputEvent(press);
  EXPECT_EQ(rec.kind, kEventMouse);
  EXPECT_EQ(rec.column, 79);
  EXPECT_EQ(rec.row, 24);
}

TEST(GlyphEvent, CommandCodes) {
  struct Case {
    uint16_t key;
    uint8_t command;
  } cases[] = {
      {0x1B, kCmdEsc},    {0x09, kCmdTab},      {0x0D, kCmdEnter},   {0x4B00, kCmdLeft},
      {0x4D00, kCmdRight}, {0x4800, kCmdUp},    {0x5000, kCmdDown},  {0x4700, kCmdHome},
      {0x4F00, kCmdEnd},  {0x4900, kCmdPgUp},   {0x5100, kCmdPgDn},  {0x3B00, kCmdF1},
      {0x4400, kCmdF10},  {' ', kCmdSpace},     {0x5300, kCmdDel},   {0x2D00, kCmdAltX},
      {'1', kCmdDigit1},  {'5', kCmdDigit5},    {'6', kCmdOther},    {0x2E00, kCmdAltC},
      {0x2100, kCmdAltF}, {0x6800, kCmdUp},     {0x1400, kCmdOther}, {0x1900, kCmdOther},
      {0x5200, kCmdOther}, {'a', kCmdOther},    {0x6400, kCmdF10},
  };
  EventScript script;
  FontEditorState ed;
  for (const Case& c : cases) script.Key(c.key);
  // All keys were queued beforehand, so each call must consume exactly one or every later case
  // shifts.
  for (const Case& c : cases) EXPECT_EQ(ReadCommand(ed), c.command) << std::hex << c.key;
  script.Click(5, 6);
  EXPECT_EQ(ReadCommand(ed), kCmdMouse);
  // The press is the session's last one, where the editor's mouse routines look for it.
  EXPECT_EQ(ed.mouse_column, 5);
  EXPECT_EQ(ed.mouse_row, 6);
}

TEST(GlyphEvent, WaitingPressComesBeforeWaitingKeys) {
  TerminalForceHeadless(true);
  InputEvent a, press, b;
  a.kind = b.kind = InputEvent::kKey;
  a.key = 'a';
  b.key = 'b';
  press.kind = InputEvent::kMouse;
  press.col = 3;
  press.row = 4;
  // All three are queued in one batch, so the press overtakes a key that was queued before it,
  // while the keys keep their own order.
  PushScriptedInput({a, press, b});
  InputEventRec first = ReadEvent();
  EXPECT_EQ(first.kind, kEventMouse);
  EXPECT_EQ(first.column, 3);
  EXPECT_EQ(first.row, 4);
  EXPECT_EQ(ReadEvent().character, 'a');
  EXPECT_EQ(ReadEvent().character, 'b');
  ClearScriptedInput();
}

}  // namespace
