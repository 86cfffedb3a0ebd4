/*
 * Checks the case changes, blank counting, searching and inserting on byte strings, and the
 * cutting of heap strings. Search results count from 0 with -1 for not found, whereas InsertStr
 * takes a position counted from 1.
 */
#include "foundation/text_search.h"

#include <gtest/gtest.h>

#include "foundation/heap_strings.h"

namespace {

TEST(TextSearch, CaseChangesAreAsciiOnly) {
  // The characters '{', '@' and '[' stand directly beside the letter ranges and would show a range
  // test that is off by one.
  const std::string cp437 = "ab\x84\x8E\x94z{";
  EXPECT_EQ(UpperCaseStr(cp437), "AB\x84\x8E\x94Z{");
  EXPECT_EQ(LowerCaseStr("AZ\x8E\x99@["), "az\x8E\x99@[");
}

// Runs of blanks are counted eight bytes at a time: runs that end inside, at and past a word
// boundary, from any start, and TABs mixed in for an indentation.
TEST(TextSearch, BlankRunsAndIndentation) {
  // BlankRun stops at the first TAB, while IndentLength counts a TAB as one character and goes on:
  // 13 blanks, then 4 characters with two TABs, then 9 blanks make 26. A start beyond the end
  // gives 0.
  struct Case {
    std::string text;
    std::size_t start, blanks, indent;
  } cases[] = {
      {"", 0, 0, 0},
      {"x", 5, 0, 0},
      {"   x", 0, 3, 3},
      {std::string(8, ' ') + "x", 0, 8, 8},
      {std::string(8, ' '), 0, 8, 8},
      {std::string(31, ' ') + "word" + std::string(20, ' '), 0, 31, 31},
      {std::string(31, ' ') + "word", 3, 28, 28},
      {"ab" + std::string(13, ' ') + "\t  \t" + std::string(9, ' ') + "x", 2, 13, 13 + 4 + 9},
      {"\t\t" + std::string(17, ' ') + "\x80", 0, 0, 19},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlankRun(c.text, c.start), c.blanks) << '"' << c.text << "\" from " << c.start;
    EXPECT_EQ(IndentLength(c.text, c.start), c.indent) << '"' << c.text << "\" from " << c.start;
  }
}

TEST(TextSearch, Searches) {
  EXPECT_EQ(IndexOfChar("FILE.ZIP", '.'), 4);
  EXPECT_EQ(IndexOfChar("FILE", '.'), -1);

  struct Case {
    std::string buffer, text;
    int result;
  } cases[] = {
      {"FILE.ZIP", "zip", 5},
      {"FILE.ZIP", "", -1},
      {"ZIP", "FILE.ZIP", -1},
      {"a[b", "{", 1},                      // bit 5 cleared on both sides
      {std::string("x\0y", 3), " ", 1},     // blank matches NUL
      {"abc", "ABD", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(IndexOfTextNoCase(c.buffer, c.text), c.result) << c.buffer;

  // The last character is never counted, so three blanks alone give 2, the same as two blanks
  // before a word.
  EXPECT_EQ(CountLeadingBlanks("   "), 2);
  EXPECT_EQ(CountLeadingBlanks("  x "), 2);
  EXPECT_EQ(CountLeadingBlanks(""), 0);
  EXPECT_EQ(LengthToBlank("AB CD"), 2);
  EXPECT_EQ(LengthToBlank("ABCD"), 4);
}

// A position past the end appends, as with 9 in a text of three.
TEST(TextSearch, InsertStr) {
  struct Case {
    const char* source;
    const char* text;
    int pos;
    const char* result;
  } cases[] = {
      {"XY", "abc", 1, "XYabc"},
      {"XY", "abc", 3, "abXYc"},
      {"XY", "abc", 9, "abcXY"},
  };
  for (const auto& c : cases) {
    std::string t = c.text;
    InsertStr(c.source, t, c.pos);
    EXPECT_EQ(t, c.result);
  }
  // 10 and 250 make 260; the inserted digits survive whole and the cut to 255 takes five
  // characters of the old text.
  std::string long_text(250, 'a');
  InsertStr("0123456789", long_text, 1);
  EXPECT_EQ(long_text.size(), 255u);
  EXPECT_EQ(long_text.substr(0, 10), "0123456789");
}

TEST(HeapStrings, CopiesAreCutAndDisposedFieldsAreEmpty) {
  HeapStr s = NewStr(std::string(300, 'x'));
  EXPECT_EQ(s.size(), 255u);
  DisposeStr(s);
  EXPECT_EQ(s, EmptyStr());
}

}  // namespace
