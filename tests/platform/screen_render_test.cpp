/*
 * Renders a ScreenModel to terminal bytes and checks glyphs, colours and cursor moves. RenderState
 * carries what was already sent from one RenderScreen call to the next, so a later call with the
 * same state sends only the differences.
 */
#include "platform/screen_render.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace {

// The bytes of the rendering with every escape sequence of the renderer taken out.
std::string WithoutSequences(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      // The scan for the final byte starts after the [, which is 5Bh and would itself count as
      // one.
      size_t j = i + 2;
      while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
      // Leaves i on the final byte, which the loop's ++i then steps over.
      i = j;
      continue;
    }
    out += s[i];
  }
  return out;
}

TEST(ScreenRender, EveryByteOfACellIsDrawnAsItsGlyphNeverRaw) {
  static ScreenModel m;
  // Lays the codes out in rows of 80: code 200 goes to row 2, column 40.
  for (int i = 0; i < 256; ++i) m.cells[i / 80][i % 80] = {static_cast<uint8_t>(i), 0x07};
  RenderState st;
  std::string text = WithoutSequences(RenderScreen(st, m));
  for (char c : text) {
    auto b = static_cast<uint8_t>(c);
    EXPECT_FALSE(b < 0x20 || b == 0x7F) << "raw control byte " << int(b);
  }
  std::string glyphs;
  for (uint8_t b : {0x1B, 0x07, 0x0D, 0x7F, 0xB0, 0xE0, 0xCD}) AppendCp437AsUtf8(glyphs, b);
  EXPECT_EQ(glyphs, "\u2190\u2022\u266a\u2302\u2591\u03b1\u2550");
  EXPECT_NE(text.find("\u263a\u263b\u2665"), std::string::npos);  // 01h 02h 03h in a row
}

TEST(ScreenRender, OnlyChangedCellsAreSentAndNothingWhenNothingChanged) {
  static ScreenModel m;
  m.cursor_visible = false;
  RenderState st;
  // Fills the state with the whole screen; only the rendering after it can be empty.
  RenderScreen(st, m);
  EXPECT_EQ(RenderScreen(st, m), "");
  m.cells[3][10] = {'X', 0x1E};
  std::string out = RenderScreen(st, m);
  // Terminal positions count from 1, so row 3, column 10 is addressed as 4;11.
  EXPECT_NE(out.find("\x1b[4;11H"), std::string::npos);
  EXPECT_NE(out.find(AttributeSgr(0x1E) + "X"), std::string::npos);
  EXPECT_EQ(WithoutSequences(out), "X");
}

TEST(ScreenRender, PcColoursMapToAnsiColours) {
  EXPECT_EQ(AttributeSgr(0x07), "\x1b[0;37;40m");
  // PC colour 1 is blue but ANSI blue is 4, so the red and blue bits trade places: background 1
  // becomes 44.
  EXPECT_EQ(AttributeSgr(0x1F), "\x1b[0;97;44m");  // bright white on blue
  EXPECT_EQ(AttributeSgr(0x4E), "\x1b[0;93;41m");  // yellow on red
  EXPECT_EQ(AttributeSgr(0x30), "\x1b[0;30;46m");  // black on cyan
  EXPECT_EQ(AttributeSgr(0x62), "\x1b[0;32;43m");  // green on brown
}

TEST(Cp437, TypedCharactersMapBack) {
  // The round trip also proves that no two codes from 80h up share a Unicode character.
  for (int b = 0x80; b < 0x100; ++b) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b);
  EXPECT_EQ(UnicodeToCp437(U'A'), 'A');
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1);
}

}  // namespace
