#include "foundation/line_breaks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LineBreaks, FirstCrOrLfEndsTheLine) {
  struct Case {
    std::string buffer;
    int length_to_break, index, next_line;
  } cases[] = {
      {"AB\r\nCD", 2, 2, 4},
      {"AB\rCD", 2, 2, 3},
      {"AB\nCD", 2, 2, 3},
      {"AB\nCD\rEF", 2, 2, 3},  // a later stray CR does not merge the lines before it
      {"AB\r", 2, 2, 3},
      {"ABC", 3, -1, -1},
      {"", 0, -1, -1},
      {"\n\r", 0, 0, 1},
      // Longer lines are searched eight bytes at a time: a break in the first, the middle and
      // the last byte of a word, behind a whole word, in the tail behind the last whole word;
      // bytes that differ from CR or LF only in their top bit (8Dh, 8Ah) or by one (0Ch, 0Bh,
      // 0Eh) are no break; a break with such a byte right behind it is found where it stands.
      {"ABCDEFGH\nX", 8, 8, 9},
      {"ABC\rDEFGH", 3, 3, 4},
      {"ABCDEFG\r\nX", 7, 7, 9},
      {"ABCDEFGHIJKLMNOPQRS\r", 19, 19, 20},
      {"\x8D\x8A\x0C\x0B\x0E\x01\x02\xFF" "ABCDEFGH\x8D\nX", 17, 17, 18},
      {std::string("\x00\x0E\r", 3) + "12345678", 2, 2, 3},
      {"ABCDE\r\x0CX", 5, 5, 6},
      {"ABCDEF\n\x0B", 6, 6, 7},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LengthToLineBreak(c.buffer), c.length_to_break) << c.buffer;
    EXPECT_EQ(IndexOfLineBreak(c.buffer), c.index) << c.buffer;
    EXPECT_EQ(NextLineOffset(c.buffer), c.next_line) << c.buffer;
  }
  EXPECT_EQ(LineBreakSize("\r\nX"), 2);
  EXPECT_EQ(LineBreakSize("\r"), 1);
  EXPECT_EQ(LineBreakSize("\nX"), 1);
  EXPECT_EQ(LineBreakSize("X\r\n"), 0);
  EXPECT_EQ(LineBreakSize(""), 0);
}

TEST(LineBreaks, FindLineStartBefore) {
  const std::string buf = "AB\r\nCD\nEF";
  struct Case {
    std::size_t index;
    int count, result;
  } cases[] = {
      {4, 5, 0},   // C just after CR LF: a line start
      {3, 4, 1},   // on the LF
      {2, 3, 1},   // on the CR
      {5, 6, -1},  // D: one byte into the line
      {8, 2, -2},  // looks at F and E only: nothing found
      {8, 3, -1},  // reaches the LF before E
      {1, 2, -2},  // B: no break before it
      {4, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindLineStartBefore(buf, c.index, c.count), c.result) << c.index << "/" << c.count;
}

TEST(LineBreaks, TakeLines) {
  std::string_view rest = "ONE\r\nTWO\rTHREE\nFOUR";
  std::vector<std::string> lines;
  while (!rest.empty()) lines.push_back(TakeBufferLine(rest));
  EXPECT_EQ(lines, (std::vector<std::string>{"ONE", "TWO", "THREE", "FOUR"}));

  std::string long_line = std::string(300, 'x') + "\r\nNEXT";
  rest = long_line;
  EXPECT_EQ(TakeBufferLine(rest).size(), 255u);
  EXPECT_EQ(rest, "NEXT");

  EXPECT_EQ(TakeFieldOrLine("C:\\DIR\\FILE.ZIP 123\r\nX Y", ' '), "C:\\DIR\\FILE.ZIP");
  // A separator on a later line does not reach back over the line break.
  EXPECT_EQ(TakeFieldOrLine("FILE.ZIP\r\nX Y", ' '), "FILE.ZIP");
  EXPECT_EQ(TakeFieldOrLine("FILE.ZIP", ' '), "FILE.ZIP");
  EXPECT_EQ(TakeFieldOrLine(std::string(300, 'y'), ' ').size(), 255u);
}

TEST(LineBreaks, StripCommentAndTrim) {
  struct Case {
    const char* line;
    uint16_t comment;
    const char* result;
  } cases[] = {
      {"KEY value ; comment", kConfigComment, "KEY value"},
      {"KEY \"a;b\" x", kConfigComment, "KEY \"a;b\" x"},          // quoted
      {"KEY \"a\" ; c \"d;e\"", kConfigComment, "KEY \"a\""},       // after a closed pair
      {"KEY \"a ; b", kConfigComment, "KEY \"a"},                   // lone quote protects nothing
      {"A ; x % y", kAreaFileComment, "A ; x"},                     // % first, over the line
      {"A ; x", kAreaFileComment, "A"},
      {"\t KEY\tvalue \t\r", kConfigComment, "KEY value"},          // tabs to blanks, ends trimmed
      {"   ; only a comment", kConfigComment, ""},
      {"\x01KEY\x82\x1F", kConfigComment, "KEY\x82"},               // CP437 bytes stay
  };
  for (const auto& c : cases) EXPECT_EQ(StripCommentAndTrim(c.line, c.comment), c.result) << c.line;
}

}  // namespace
