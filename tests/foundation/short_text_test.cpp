/*
 * Checks that texts are cut at 255 characters unless a smaller limit is given, and that HaltRun
 * throws a RunHalt carrying its exit code.
 */
#include "foundation/short_text.h"
#include "foundation/run_halt.h"

#include <gtest/gtest.h>

TEST(ShortText, CutsAtTheLimit) {
  EXPECT_EQ(CutText(std::string(300, 'x')).size(), 255u);
  EXPECT_EQ(CutText("abc", 2), "ab");
  std::string s(250, 'a');
  // 250 and 10 make 260, so five of the ten b's are lost.
  AppendText(s, std::string(10, 'b'));
  EXPECT_EQ(s.size(), 255u);
  EXPECT_EQ(s.back(), 'b');
}

TEST(RunHalt, HaltCarriesTheCode) {
  try {
    HaltRun(ExitCode::kBadConfigLine);
    FAIL();
  } catch (const RunHalt& h) {
    EXPECT_EQ(h.code, 240);
    EXPECT_FALSE(h.runtime_error);
  }
}
