// The console without a terminal (cron, CI): nothing is drawn and no wait hangs.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/e2e_util.h"

namespace {

TEST(ConsoleHeadless, BoxEndsAtOnceWithEscAndNothingIsDrawn) {
  Installation inst({"console_driver"});
  auto start = std::chrono::steady_clock::now();
  RunResult r = inst.Run("console_driver", {"box", "notes"}, {}, 20);
  EXPECT_EQ(r.exit_code, 9);  // Esc
  EXPECT_EQ(r.out, "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(inst.Read("notes"), "ready\nresult -1\n");
}

// With no terminal and no input, an error that waits for OK (-W) ends the run at once.
TEST(ConsoleHeadless, TabulonErrorWithWaitForOkEndsAtOnce) {
  Installation inst;
  inst.Write("TABULON.CFG", "LOGFILE TABULON.LOG\r\nNOSUCHKEYWORD\r\n");
  auto start = std::chrono::steady_clock::now();
  RunResult r = inst.Run("tabulon", {"-W"}, {}, 20);
  EXPECT_EQ(r.exit_code, 240);  // unknown keyword
  EXPECT_EQ(r.out, "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_NE(inst.Read("TABULON.LOG").find("TBN3 End (Exitcode 240)\r\n"), std::string::npos);
}

}  // namespace
