/*
 * Checks how a dotted string is cut into parts and how two are ordered: number parts by value,
 * other parts as unsigned bytes.
 */
#include "foundation/dotted_compare.h"

#include <gtest/gtest.h>

namespace {

TEST(DottedCompare, CutDottedPart) {
  std::string part;
  // The result counts the dot with the part: "1" plus its dot gives 2, the offset where the next
  // part begins.
  EXPECT_EQ(CutDottedPart("1.22.3", 6, part), 2);
  EXPECT_EQ(part, "1");
  EXPECT_EQ(CutDottedPart("22.3", 2, part), 2);  // no dot within the count
  EXPECT_EQ(part, "22");
  EXPECT_EQ(CutDottedPart("22.3", 0, part), 0);
  EXPECT_EQ(part, "");
  EXPECT_EQ(CutDottedPart("22.3", 256, part), 0);
}

TEST(DottedCompare, Compares) {
  struct Case {
    std::string a, b;
    int result;
  } cases[] = {
      {"1.9", "1.10", -1},
      {"A.10", "A.9", 1},
      {"2", "10", -1},
      {"9", "10", -1},
      {"ABC", "ABD", -1},
      {"1.2", "1.2.1", -1},
      {"1.2.0", "1.2.0", 0},
      {"-1", "-2", -1},     // -1 counts as no number: compared as bytes
      {"1.B", "1.10", 1},   // a word against a number: bytes
      {"\x81", "z", 1},     // bytes compare unsigned
      {std::string(300, 'A'), std::string(300, 'A'), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareDotted(c.a, c.b), c.result) << c.a << " vs " << c.b;
    // Swapping the operands must negate the result, so one row covers both directions.
    EXPECT_EQ(CompareDotted(c.b, c.a), -c.result) << c.b << " vs " << c.a;
  }
  EXPECT_EQ(CompareStrBytes("AB", "ABC"), -1);
  EXPECT_EQ(CompareStrBytes("\xE1", "a"), 1);
}

}  // namespace
