// The console without a terminal (cron, CI): nothing is drawn and no wait hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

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

// A run that ends before its log is open still tells cron why: the error box's text goes to
// standard error, the help to standard output, and the exit codes stay.
TEST(ConsoleHeadless, EndingsBeforeTheLogSayWhyOnTheStandardStreams) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    bool config;  // a configuration is there
    bool busy;    // another run holds the busy file
    int code;
    const char* err;  // in standard error ("" : nothing there)
    const char* out;  // in standard output ("" : nothing there)
  } cases[] = {
      {"tabulon", {}, false, false, 252, "Can't find configfile (", ""},
      {"tabulon", {}, true, true, 238, "Another copy of Tabulon is running\n", ""},
      {"tabulon", {"-?"}, true, false, 255, "", " Commandline parameter:\n  -C"},
      {"tabulon", {"-X"}, true, false, 255, "Illegal parameter -X\n",
       "  -?                   - this help\n"},
      {"kordex", {}, false, false, 252, "Can't find configfile (", ""},
      {"kordex", {}, true, true, 238, "Another copy of Tabulon/Kordex is running\n", ""},
      {"kordex", {"-?"}, true, false, 255, "", "  -B                     ignore Tabulon busy"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.program) + " " + (c.args.empty() ? "" : c.args[0]);
    Installation inst({c.program});
    if (c.config)
      inst.Write("TABULON.CFG",
                 "MAXAREAFILE AREAS.BBS\r\nFILELIST ALL.TXT ALL\r\nEND FILELIST\r\n");
    inst.Write("AREAS.BBS", "% none\r\n");
    std::unique_ptr<LockHolder> holder;
    if (c.busy) holder = std::make_unique<LockHolder>(inst.dir() / "TABULON.BSY");
    RunResult r = inst.Run(c.program, c.args, {}, 20);
    EXPECT_EQ(r.exit_code, c.code) << what;
    EXPECT_EQ(r.err.empty(), *c.err == '\0') << what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << what << "\n" << r.err;
    EXPECT_EQ(r.out.empty(), *c.out == '\0') << what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << what << "\n" << r.out;
    // Plain text: no highlight marks or control bytes of the box.
    for (const std::string& text : {r.err, r.out})
      EXPECT_EQ(text.find_first_of("~\x7F\x03\r"), std::string::npos) << what << "\n" << text;
  }
}

}  // namespace
