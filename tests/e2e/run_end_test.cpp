// The end of a run of the real tabulon program: the statistics in the log, the EXECUTE
// commands, the new-mail notify file and the duplicate work file, with and without -T.
#include <gtest/gtest.h>
#include <signal.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "e2e/e2e_util.h"

namespace {

// Two files in one area; an EXECUTE command that leaves a mark, a notify file, a duplicate
// check (without a DUPE list).
void WriteBase(const Installation& inst) {
  inst.Write("TABULON.CFG",
             "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\nDUPECHECK NAME\r\n"
             "NEWMAILNOTIFY NEWMAIL.FLG\r\n"
             "EXECUTE echo executed >> EXECUTED.TXT\r\n"
             "FILELIST ALL.TXT ALL All files\r\nEND FILELIST\r\n");
  inst.Write("AREAS.BBS", "AREA ONE\r\n  DOWNLOAD ONE\r\n  DESC About ONE\r\nEND AREA\r\n");
  inst.Write("ONE/FILES.BBS", "A.ZIP  first\r\nB.ZIP  second\r\n");
  inst.Write("ONE/A.ZIP", "a");
  inst.Write("ONE/B.ZIP", "bb");
}

TEST(RunEnd, StatisticsCommandsAndWorkFiles) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool executed;
  } cases[] = {
      {"a run with -D", {"-D"}, true},
      {"a debug run (-T) with -D", {"-T", "-D"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Installation inst;
    WriteBase(inst);
    RunResult r = inst.Run("tabulon", c.args);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string log = inst.Read("TABULON.LOG");
    // Nothing moved, erased, added or found twice: only the first '$' line.
    EXPECT_TRUE(Has(log, "Total areas:  1      Total files:  2\r\n")) << log;
    for (const char* absent : {"Files moved:", "Files erased:", "Files added:", "No of Dupes:"})
      EXPECT_FALSE(Has(log, absent)) << absent << "\n" << log;
    EXPECT_TRUE(Has(log, "Runtime: ")) << log;
    EXPECT_TRUE(Has(log, "    Files/sec: ")) << log;
    EXPECT_TRUE(Has(log, ", Extrn ")) << log;
    EXPECT_TRUE(Has(log, "End (Exitcode 0)")) << log;
    // The EXECUTE command ran once, through the shell, and only without -T.
    EXPECT_EQ(inst.Exists("EXECUTED.TXT"), c.executed) << log;
    if (c.executed) {
      EXPECT_EQ(inst.Read("EXECUTED.TXT"), "executed\n");
    }
    EXPECT_EQ(Has(log, "Starting executing external programs"), c.executed) << log;
    // No packet was written, so there is no notify file.
    EXPECT_FALSE(inst.Exists("NEWMAIL.FLG"));
    // The duplicate check's work file was made for -D and is gone at the end.
    EXPECT_TRUE(Has(log, "No Dupelist defined, dupecheck disabled.")) << log;
    EXPECT_FALSE(inst.Exists("TABULON.DUP"));
  }
}

// An output file that cannot be given its name (here an OK file whose name is taken by a
// directory): the run still closes and counts, but runs no EXECUTE command and ends with 101.
TEST(RunEnd, OutputThatCannotBeWrittenEndsWith101) {
  Installation inst;
  WriteBase(inst);
  inst.Write("TABULON.CFG", inst.Read("TABULON.CFG") +
                                "OKFILE LONG.OK\r\n  MODE LONG\r\nEND OKFILE\r\n");
  std::filesystem::create_directory(inst.dir() / "LONG.OK");
  RunResult r = inst.Run("tabulon", {});
  EXPECT_EQ(r.exit_code, 101) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  EXPECT_TRUE(Has(log, "Not all output could be written: no archiving, no external programs"))
      << log;
  EXPECT_TRUE(Has(log, "Total areas:  1      Total files:  2\r\n")) << log;
  EXPECT_TRUE(Has(log, "End (Exitcode 101)")) << log;
  EXPECT_FALSE(inst.Exists("EXECUTED.TXT"));
  EXPECT_FALSE(inst.Exists("TABULON.DUP"));
}

// Every ending that is not a success removes the run's work files: the OK file's temporary
// file (it may hold passwords) and the description store. The old OK file stays.
TEST(RunEnd, AFailingRunLeavesNoWorkFiles) {
  struct Case {
    const char* what;
    std::string config;  // added to the base's configuration
    int code;
  } cases[] = {
      {"FILES.BBS cannot be written", "BBSHEADER AREA * HDR.TPL\r\n", 54},
      {"the list's folder is a file", "FILELIST LISTS\\ALL.TXT ALL Listed\r\nEND FILELIST\r\n", 3},
      {"the OK file cannot take its name", "", 101},
      {"stopped while waiting", "SEMAPHORE BBS.SEM CHECK 12\r\n", 253},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Installation inst;
    WriteBase(inst);
    inst.Write("TABULON.CFG", inst.Read("TABULON.CFG") + c.config +
                                  "OKFILE LONG.OK\r\n  MODE LONG\r\n"
                                  "  PASSWORD AREA * secret\r\nEND OKFILE\r\n");
    inst.Write("HDR.TPL", std::string(6000, 'H') + "\r\n");
    inst.Write("LISTS", "a file where a folder is expected");
    if (c.code == 101) {
      std::filesystem::create_directory(inst.dir() / "LONG.OK");
    } else {
      inst.Write("LONG.OK", "the old OK file\r\n");
    }
    if (c.code == 253) inst.Write("BBS.SEM", "");
    const SignalPlan stop{SIGTERM, [&] { return Has(inst.Read("TABULON.LOG"), "Idle state"); }};
    // Files beyond 4096 bytes cannot be written; the write fails instead of a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    RunResult r = RunWithFileSizeLimit(
        4096, [&] { return inst.Run("tabulon", {}, {}, 30, c.code == 253 ? stop : SignalPlan{}); });
    EXPECT_EQ(r.exit_code, c.code) << r.out << r.err << inst.Read("TABULON.LOG");
    EXPECT_FALSE(inst.Exists("LONG.$01"));
    EXPECT_FALSE(inst.Exists("!TBN!.!!!"));
    if (c.code != 101) {
      EXPECT_EQ(inst.Read("LONG.OK"), "the old OK file\r\n");
    }
  }
}

}  // namespace
