#include "foundation/text_words.h"

#include <gtest/gtest.h>

namespace {

struct WordCase {
  const char* text;
  int pos;
  const char* word;
  int pos_after;
};

TEST(TextWords, CutWord) {
  const WordCase cases[] = {
      {"ONE TWO", 1, "ONE", 5},
      {"ONE   TWO", 1, "ONE", 7},
      {"ONE TWO", 5, "TWO", 8},        // the word reaches the end
      {"ONE   ", 1, "ONE", 7},         // only blanks follow: past the end
      {"ONE   TWO", 4, "", 7},         // on a blank: empty, moves to the next word
      {"ONE   ", 4, "", 4},            // only blanks remain: empty, position stays
      {"ONE", 4, "", 4},               // past the end
      {"", 1, "", 1},
  };
  for (const auto& c : cases) {
    int pos = c.pos;
    EXPECT_EQ(CutWord(c.text, pos), c.word) << c.text << " @" << c.pos;
    EXPECT_EQ(pos, c.pos_after) << c.text << " @" << c.pos;
  }
}

TEST(TextWords, UpperAndDirectoryWords) {
  int pos = 1;
  EXPECT_EQ(CutWordUpper("inClude x", pos), "INCLUDE");
  EXPECT_EQ(pos, 9);

  const WordCase dirs[] = {
      {"c:\\bbs\\files rest", 1, "C:\\BBS\\FILES\\", 14},
      {"C:\\BBS\\ rest", 1, "C:\\BBS\\", 9},
      {"/srv/bbs", 1, "/SRV/BBS\\", 9},
      {"files/slash/ rest", 1, "FILES/SLASH/", 14},  // '/' ends a directory too
      {"/", 1, "/", 2},
      {"   ", 2, "\\", 2},  // an empty word gives a lone backslash
  };
  for (const auto& c : dirs) {
    int p = c.pos;
    EXPECT_EQ(CutDirWord(c.text, p), c.word) << c.text;
    EXPECT_EQ(p, c.pos_after) << c.text;
  }
  // A 255-character word keeps the appended backslash within 255 characters.
  int p = 1;
  std::string dir = CutDirWord(std::string(255, 'A'), p);
  EXPECT_EQ(dir.size(), 255u);
  EXPECT_EQ(dir.back(), '\\');
}

TEST(TextWords, CutNumber) {
  int pos = 1;
  EXPECT_EQ(CutNumber("42 $1F x7", pos), 42);
  EXPECT_EQ(CutNumber("42 $1F x7", pos), 31);
  EXPECT_EQ(CutNumber("42 $1F x7", pos), 0);  // not a number: default 0
}

TEST(TextWords, CutDelimited) {
  struct Case {
    const char* text;
    int pos;
    char open, close;
    const char* result;
    int pos_after;
  } cases[] = {
      {"%A% B", 1, '%', '%', "A", 5},
      {"%A B", 1, '%', '%', "", 1},                  // no closing character
      {"X \"Hello World\"  next", 1, '"', '"', "Hello World", 18},
      {"X \"Hello\"", 3, '"', '"', "Hello", 10},    // closing is the last character
      {"X \"Hello\"   ", 3, '"', '"', "Hello", 13},  // only blanks after the closing one
      {"f(a b) c", 1, '(', ')', "a b", 8},
      {"no parens", 1, '(', ')', "", 1},
      {"%%", 1, '%', '%', "", 3},
  };
  for (const auto& c : cases) {
    int pos = c.pos;
    EXPECT_EQ(CutDelimited(c.text, pos, c.open, c.close), c.result) << c.text;
    EXPECT_EQ(pos, c.pos_after) << c.text;
  }
}

TEST(TextWords, CutRest) {
  const WordCase cases[] = {
      {"KEY   the rest  ", 4, "the rest  ", 17},
      {"KEY   ", 4, " ", 7},  // only blanks: the last blank
      {"KEY", 4, "", 4},
  };
  for (const auto& c : cases) {
    int pos = c.pos;
    EXPECT_EQ(CutRest(c.text, pos), c.word) << c.text;
    EXPECT_EQ(pos, c.pos_after) << c.text;
  }
}

}  // namespace
