/*
 * Checks the conversions between calendar fields, packed 32-bit DOS stamps and host time, with
 * out-of-range dates clamped to the first or last stamp.
 */
#include "platform/stamps.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Stamps, PacksAndClamps) {
  EXPECT_EQ(PackLocalFields({1999, 12, 31, 23, 59, 59}), 0x279FBF7Du);
  EXPECT_EQ(PackLocalFields({1980, 1, 1, 0, 0, 0}), kFirstPackedStamp);
  EXPECT_EQ(PackLocalFields({1975, 6, 1, 12, 0, 0}), kFirstPackedStamp);
  EXPECT_EQ(PackLocalFields({2150, 6, 1, 12, 0, 0}), kLastPackedStamp);
  LocalFields f = UnpackStamp(0x279FBF7D);
  EXPECT_EQ(f.year, 1999);
  EXPECT_EQ(f.month, 12);
  EXPECT_EQ(f.day, 31);
  // Seconds are kept in units of two: 59 packs as 29 and comes back as 58.
  EXPECT_EQ(f.second, 58);
}

TEST(Stamps, HostTimeRoundTripInLocalTime) {
  // A fixed zone with summer-time rules keeps the results independent of the machine's own zone.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  // 1999-12-31 23:59:58 CET is 22:59:58 UTC.
  EXPECT_EQ(HostTimeOfStamp(0x279FBF7D), 946681198);
  // One second later than above, yet the same stamp, as the odd second is lost.
  EXPECT_EQ(PackHostTime(946681199), 0x279FBF7Du);
  // A summer date and a date past 2038.
  for (uint32_t stamp : {PackLocalFields({2003, 7, 14, 10, 30, 20}),
                         PackLocalFields({2044, 2, 29, 6, 0, 0}), kLastPackedStamp}) {
    EXPECT_EQ(PackHostTime(HostTimeOfStamp(stamp)), stamp);
  }
  EXPECT_EQ(PackHostTime(0), kFirstPackedStamp);
}
