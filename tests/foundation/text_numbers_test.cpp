#include "foundation/text_numbers.h"

#include <gtest/gtest.h>

namespace {

TEST(TextNumbers, Widths) {
  EXPECT_EQ(PadStr("ab", 5, 0), "ab   ");
  EXPECT_EQ(PadStr("ab", 5, 1), "   ab");
  EXPECT_EQ(PadStr("ab", 5, 2), "ab");
  EXPECT_EQ(PadStr("abcdef", 3, 0), "abcdef");
  EXPECT_EQ(CenterStr("ab", 5), "  ab ");
  EXPECT_EQ(CenterStr("ab", 2), "ab");
}

TEST(TextNumbers, IntegerTexts) {
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToStrZero(7, 3), "007");
  EXPECT_EQ(IntToStrZero(12345, 3), "345");
  EXPECT_EQ(IntToStrZero(5, 0), "");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0x12345, 4), "2345");
  EXPECT_EQ(IntToHex(0xDEADBEEF, 8), "DEADBEEF");
}

TEST(TextNumbers, FormatLongInt) {
  struct Case {
    int32_t value;
    int width, flags;
    const char* result;
  } cases[] = {
      {1567234, 0, 1, "1.567.234"},
      {1000, 0, 1, "1.000"},
      {999, 0, 1, "999"},
      {1002003, 0, 1, "1.002.003"},
      {-1234567, 0, 1, "-1234567"},  // negative values get no separators
      {1000, 8, 1, "   1.000"},
      {1000, 8, 3, "1.000   "},
      {1000, 6, 0, "  1000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatLongInt(c.value, c.width, c.flags), c.result) << c.value;
}

TEST(TextNumbers, FormatRealPicture) {
  const std::string kilo(1, kPictureKilo), mega(1, kPictureMega), right(1, kPictureRight);
  struct Case {
    double value;
    std::string picture;
    const char* result;
  } cases[] = {
      {1536, "###" + kilo, "2"},  // 1.5 rounds to the even 2
      {2.5, "###", "2"},
      {3.5, "###", "4"},
      {-2.5, "###", "-2"},
      {123456, "##.###", "123.456"},
      {123456, "#.###", "123.456"},  // surplus digits stay in front
      {5, "#.###", "5"},             // picture characters left over are dropped
      {1536, "### kb" + kilo, "2 KB"},
      {3 * 1048576.0, "#" + mega, "3"},
      {2048.0 * 1024, "#" + kilo + kilo, "2"},  // codes repeat
      {42, "#_#_#" + right, "  4 2"},           // '_' is a blank; right-aligned to the picture
      {42, "#####" + kilo + right, "    0"},      // alignment width is taken after the codes
      {0.4, "##", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRealPicture(c.value, c.picture), c.result) << c.value;
  EXPECT_EQ(FormatLongPicture(1234567, "#.###.###"), "1.234.567");
}

// A whole number in a picture comes out as the same number taken as a real one, whatever the
// picture's codes (those that scale it and those that do not, in either order).
TEST(TextNumbers, FormatLongPictureAsTheRealOne) {
  const std::string kilo(1, kPictureKilo), mega(1, kPictureMega), right(1, kPictureRight);
  const int32_t values[] = {0, 5, -5, 1536, 1234567, 2147483647, -2147483647 - 1};
  const std::string pictures[] = {"",          "#",          "###",
                                  "#.###.###", "#_#_#" + right, "####" + kilo + right,
                                  "####" + right + kilo, "# mb" + mega, "#,###" + right};
  for (const int32_t v : values)
    for (const std::string& picture : pictures)
      EXPECT_EQ(FormatLongPicture(v, picture), FormatRealPicture(v, picture))
          << v << " " << picture;
  EXPECT_EQ(FormatLongPicture(-1234567, "#,###,###"), "-1,234,567");
  EXPECT_EQ(FormatLongPicture(42, "#####" + right), "   42");
}

TEST(TextNumbers, StrToIntDef) {
  struct Case {
    const char* text;
    int32_t result;
  } cases[] = {
      {" 12", 12},
      {"12 ", -7},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$100000000", -7},
      {"", -7},
      {"   ", -7},
      {"+5", 5},
      {"-", -7},
      {"$", -7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", -7},
      {"1F", -7},
      {"99999999999999999999", -7},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.text, -7), c.result) << '"' << c.text << '"';
}

}  // namespace
