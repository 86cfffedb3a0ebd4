/*
 * Checks bit masks, shifts and a 32-bit flag set, including numbers past the top bit.
 */
#include "foundation/flag_sets.h"

#include <gtest/gtest.h>

namespace {

TEST(FlagSets, MasksAndShifts) {
  EXPECT_EQ(MakeBitMask(0), 1);
  EXPECT_EQ(MakeBitMask(15), 0x8000);
  // The shift count wraps at 32: 33 acts as 1, giving 2.
  EXPECT_EQ(ShiftLeftLong(1, 33), 2u);
  EXPECT_EQ(ShiftLeftLong(1, 31), 0x80000000u);
  // Every bit of the second argument must be set in the first.
  EXPECT_TRUE(TestLongBits(0x0F, 0x05));
  EXPECT_FALSE(TestLongBits(0x0A, 0x05));
  EXPECT_TRUE(TestLongBits(0, 0));
}

TEST(FlagSets, SetClearTest) {
  FlagSet set = 0;
  for (int n : {0, 5, 31}) SetFlagBit(set, n);
  EXPECT_EQ(set, 0x80000021u);
  EXPECT_TRUE(TestFlagBit(set, 31));
  EXPECT_FALSE(TestFlagBit(set, 30));
  ClearFlagBit(set, 5);
  EXPECT_EQ(set, 0x80000001u);
  SetFlagBit(set, 32);  // out of range: unchanged
  EXPECT_EQ(set, 0x80000001u);
  EXPECT_FALSE(TestFlagBit(set, 32));
}

}  // namespace
