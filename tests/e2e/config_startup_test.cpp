// Tabulon's start-up and configuration reading, seen from outside: exit codes, log lines and
// the busy and semaphore files of a run in its own installation folder.
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "e2e/e2e_util.h"

namespace {

namespace fs = std::filesystem;

// A configuration that reads through to the end: log, area file and one list.
const std::string kBase =
    "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\nFILELIST ALL.TXT ALL\r\nEND FILELIST\r\n";

// Supplies the AREAS.BBS that kBase names, with one area and an empty file list, so tests that
// expect exit code 0 call this first. The area file spells the folder with a backslash while the
// file list is written under the same folder with forward slashes.
void WriteAreas(const Installation& inst) {
  inst.Write("AREAS.BBS", "AREA UPLOADS\r\n  DOWNLOAD FILES\\UPLOADS\r\nEND AREA\r\n");
  inst.Write("FILES/UPLOADS/FILES.BBS", "");
}

// The running kernel's major and minor version, as the log header names them.
std::string KernelVersion() {
  utsname name{};
  int major = 0, minor = 0;
  // Reads the leading numbers and stops: a release of "6.8.0-45-generic" gives 6 and 8, hence
  // "6.8". If uname fails, the result is "0.0".
  if (uname(&name) == 0) std::sscanf(name.release, "%d.%d", &major, &minor);
  return std::to_string(major) + "." + std::to_string(minor);
}

// Moves the modification time back by age, counted from now on the file system's own clock. The
// file must exist already, since last_write_time throws otherwise.
void SetAge(const Installation& inst, const std::string& rel, std::chrono::seconds age) {
  fs::last_write_time(inst.dir() / rel, fs::file_time_type::clock::now() - age);
}

TEST(ConfigStartupE2E, HelpAndBadOptionsEndWith255AndLeaveABusyFileAlone) {
  Installation inst;
  // No process holds this file, so a run that got as far as taking it over would delete it at its
  // end, as BusyFileAge shows. Finding it afterwards proves that the options were dealt with
  // before that.
  inst.Write("TABULON.BSY", "");
  // The first element spells out its type because the braced lists after it give the compiler
  // nothing to deduce one from. -C without a name, and -c with the name as a separate argument,
  // both count as bad options; the accepted form is joined, as in -CEMPTY.CFG.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"-?"}, {"-X"}, {"-C"}, {"-c", "my.cfg"}}) {
    RunResult r = inst.Run("tabulon", args);
    EXPECT_EQ(r.exit_code, 255) << args[0];
    EXPECT_TRUE(inst.Exists("TABULON.BSY")) << args[0];
  }
}

TEST(ConfigStartupE2E, BusyFileAge) {
  Installation inst;
  inst.Write("TABULON.CFG", kBase);
  WriteAreas(inst);
  inst.Write("TABULON.BSY", "");
  // 5 h 59 min here and 6 h 1 min further down lie on either side of six hours. Both leftovers
  // must be taken over, so the lock decides and not the age.
  SetAge(inst, "TABULON.BSY", std::chrono::minutes(5 * 60 + 59));
  RunResult r;
  {
    // Another run holds it: its age does not matter.
    LockHolder live_run(inst.dir() / "TABULON.BSY");
    // Must stay inside this block: live_run holds the lock until the closing brace, and the next
    // run relies on it being free.
    r = inst.Run("tabulon", {});
    EXPECT_EQ(r.exit_code, 238);
    EXPECT_TRUE(inst.Exists("TABULON.BSY"));
  }

  // Left behind (no run holds it): taken over, young or old.
  r = inst.Run("tabulon", {});
  EXPECT_EQ(r.exit_code, 0) << inst.Read("TABULON.LOG");
  EXPECT_FALSE(inst.Exists("TABULON.BSY"));
  // The run before deleted the file, so it is written anew before it can be aged.
  inst.Write("TABULON.BSY", "");
  SetAge(inst, "TABULON.BSY", std::chrono::minutes(6 * 60 + 1));
  r = inst.Run("tabulon", {});
  EXPECT_EQ(r.exit_code, 0) << inst.Read("TABULON.LOG");
  EXPECT_FALSE(inst.Exists("TABULON.BSY"));
}

TEST(ConfigStartupE2E, MissingOrEmptyConfiguration) {
  Installation inst;
  RunResult r = inst.Run("tabulon", {});
  EXPECT_EQ(r.exit_code, 252);
  EXPECT_FALSE(inst.Exists("TABULON.BSY"));
  inst.Write("EMPTY.CFG", "");
  r = inst.Run("tabulon", {"-CEMPTY.CFG"});
  // An empty configuration ends with the same code as a missing one.
  EXPECT_EQ(r.exit_code, 252);
  // With the log open, the text names the file.
  inst.Write("TABULON.CFG", "LOGFILE TABULON.LOG\r\nINCLUDE NEW.CFG\r\n");
  // LOGFILE stands before INCLUDE, so the log is already open when the included file turns out to
  // be missing.
  r = inst.Run("tabulon", {});
  EXPECT_EQ(r.exit_code, 252);
  EXPECT_NE(inst.Read("TABULON.LOG").find("Can't find configfile ("), std::string::npos);
  EXPECT_NE(inst.Read("TABULON.LOG").find("NEW.CFG)"), std::string::npos);
}

TEST(ConfigStartupE2E, ErrorLinesOfIncludeAndOuterFile) {
  Installation inst;
  std::string include;
  for (int i = 1; i <= 11; ++i) include += "; filler " + std::to_string(i) + "\r\n";
  include += "BOGUSWORD here\r\n";
  inst.Write("INC.CFG", include);
  inst.Write("TABULON.CFG", "LOGFILE TABULON.LOG\r\nINCLUDE INC.CFG\r\n");
  RunResult r = inst.Run("tabulon", {});
  EXPECT_EQ(r.exit_code, 240);
  std::string log = inst.Read("TABULON.LOG");
  EXPECT_NE(log.find("Invalid or unknow parameter in configuration"), std::string::npos) << log;
  EXPECT_NE(log.find("INC.CFG, line 12] BOGUSWORD here"), std::string::npos) << log;

  // A separate installation, so the first run's log cannot satisfy the checks below.
  Installation outer;
  outer.Write("INC.CFG", "DEFINE X 1\r\n");
  outer.Write("TABULON.CFG", "LOGFILE TABULON.LOG\r\nINCLUDE INC.CFG\r\n\r\nNOPROCESS AREA\r\n");
  // The bad line is the fourth of the outer file: LOGFILE, INCLUDE, an empty line, NOPROCESS. The
  // count must resume after the include without adding the included line, and the empty line
  // counts.
  r = outer.Run("tabulon", {});
  EXPECT_EQ(r.exit_code, 231);
  EXPECT_NE(outer.Read("TABULON.LOG").find("TABULON.CFG, line 4] NOPROCESS AREA"),
            std::string::npos)
      << outer.Read("TABULON.LOG");
}

// The error's detail line names the file beside the line number: the configuration, an
// included file, the area file or a file it includes; a missing area file goes by the name the
// configuration gives it.
TEST(ConfigStartupE2E, ErrorReportsNameTheFileOfTheLine) {
  struct Case {
    const char* what;
    std::string config;  // after the log line
    std::string areas;   // AREAS.BBS ("" : none)
    int code;
    std::string detail;  // in the log
    const char* program = "tabulon";
  };
  // A configuration without errors, so that the run gets as far as the area file and the reported
  // line comes from there.
  const std::string areas = "MAXAREAFILE AREAS.BBS\r\nFILELIST ALL.TXT ALL\r\nEND FILELIST\r\n";
  // The first row names an AREAS.BBS that is not written and still expects 240, not 252: the bad
  // keyword is reported before the area file is missed.
  const Case cases[] = {
      {"configuration", "MAXAREAFILE AREAS.BBS\r\nNODESCRIPTON none\r\n", "", 240,
       "TABULON.CFG, line 3] NODESCRIPTON none"},
      {"included file", "INCLUDE MORE.CFG\r\n", "", 240, "MORE.CFG, line 2] NODESCRIPTON none"},
      {"area file", areas, "AREA ONE\r\n  DOWNLOAD FILES\r\nEND AREA\r\nBOGUS\r\n", 249,
       "AREAS.BBS, line 4] BOGUS"},
      {"area include", areas, "INCLUDE SUB.BBS\r\n", 249, "SUB.BBS, line 2] END WHAT"},
      {"missing area file",
       "MAXAREAFILE Missing.bbs\r\nFILELIST ALL.TXT ALL\r\nEND FILELIST\r\n", "", 252,
       "Can't find configfile (Missing.bbs)"},
      {"missing area file", "MAXAREAFILE Missing.bbs\r\n", "", 252,
       "Can't find configfile (Missing.bbs)", "kordex"},
  };
  for (const Case& c : cases) {
    Installation inst({c.program});
    inst.Write("TABULON.CFG", "LOGFILE TABULON.LOG\r\n" + c.config);
    // Written for each case, though just the include rows refer to these two files. The bad line
    // is the second in both.
    inst.Write("MORE.CFG", "; more settings\r\nNODESCRIPTON none\r\n");
    inst.Write("SUB.BBS", "% included areas\r\nEND WHAT\r\n");
    if (!c.areas.empty()) inst.Write("AREAS.BBS", c.areas);
    RunResult r = inst.Run(c.program, {});
    EXPECT_EQ(r.exit_code, c.code) << c.program << ", " << c.what;
    const std::string log = inst.Read("TABULON.LOG");
    EXPECT_NE(log.find(c.detail), std::string::npos) << c.program << ", " << c.what << "\n" << log;
  }
}

TEST(ConfigStartupE2E, LineBreaksTabsCommentsDefinesAndConditions) {
  for (const char* eol : {"\r\n", "\r", "\n"}) {
    Installation inst;
    WriteAreas(inst);
    std::string cfg = std::string("; a comment") + eol +
                      "\tDEFINE\tLOGNAME  run.log ; trailing comment" + eol +
                      "LOGFILE %LOGNAME%" + eol +
                      "IF %TBN_SITE% BETA" + eol +
                      "  LOGFILE WRONG.LOG" + eol +
                      "ELSEIF" + eol +
                      "  MAXAREAFILE AREAS.BBS" + eol +
                      "ENDIF" + eol +
                      "IFN OS2 BOGUS" + eol +
                      "ENDIF" + eol +
                      "DOS BOGUS" + eol +
                      "FILELIST ALL.TXT ALL" + eol + "END FILELIST";
    // The last line has no line break, so END FILELIST must also be recognised at the end of the
    // file.
    inst.Write("TABULON.CFG", cfg);
    // TBN_SITE is alpha, so the comparison with BETA fails and the part after ELSEIF applies. Exit
    // code 0 also shows that the DOS line was skipped, since an unknown keyword would end the run
    // with 240.
    RunResult r = inst.Run("tabulon", {}, {"TBN_SITE=alpha"});
    EXPECT_EQ(r.exit_code, 0) << int(eol[0]);
    EXPECT_TRUE(inst.Exists("RUN.LOG")) << int(eol[0]);
    EXPECT_FALSE(inst.Exists("WRONG.LOG")) << int(eol[0]);
    std::string log = inst.Read("RUN.LOG");
    EXPECT_NE(log.find("Begin TABULON 3.10-Linux (30.May 99)"), std::string::npos) << log;
    EXPECT_NE(log.find("Running under Linux V" + KernelVersion() + "\r\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("%OS% is LINUX"), std::string::npos) << log;
  }
}

TEST(ConfigStartupE2E, SemaphoresWaitReleaseAndAreCreatedAndDeleted) {
  Installation inst;
  WriteAreas(inst);
  inst.Write("TABULON.CFG",
             kBase + "SEMAPHORE BBS.SEM CHECK\r\nSEMAPHORE OWN.SEM SET\r\n"
                     "SEMAPHORE OLD.SEM CHECK 1\r\n");
  inst.Write("BBS.SEM", "");
  inst.Write("OLD.SEM", "");
  SetAge(inst, "OLD.SEM", std::chrono::minutes(61));  // stale: no wait
  // The BBS lets go once the run has entered its idle state.
  std::thread release([&inst] {
    // Run blocks the main thread, so the semaphore has to be removed from this one. After 60
    // seconds it is removed anyway, which keeps a run that did not log its idle state from waiting
    // on it.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
      // The log does not exist until the run opens it, hence the check before reading.
      if (inst.Exists("TABULON.LOG") &&
          inst.Read("TABULON.LOG").find("Idle state entered") != std::string::npos)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(inst.Exists("OWN.SEM") == false);  // created only after the wait
    fs::remove(inst.dir() / "BBS.SEM");
  });
  RunResult r = inst.Run("tabulon", {});
  // Joined before the checks and before inst goes away, because the thread uses inst by reference
  // and a thread still joinable at destruction ends the whole test program.
  release.join();
  EXPECT_EQ(r.exit_code, 0);
  std::string log = inst.Read("TABULON.LOG");
  EXPECT_NE(log.find("Idle state entered"), std::string::npos) << log;
  EXPECT_NE(log.find("Idle state released"), std::string::npos) << log;
  // The run's own semaphore existed during the run and is gone at its end.
  EXPECT_FALSE(inst.Exists("OWN.SEM"));
  // A semaphore that is just checked belongs to someone else: a stale one is ignored, not deleted.
  EXPECT_TRUE(inst.Exists("OLD.SEM"));
}

TEST(ConfigStartupE2E, OwnSemaphoreIsDeletedAfterAnErrorToo) {
  Installation inst;
  // The configuration ends without an area file or a list, which stops the run with 246 after the
  // SEMAPHORE line has been read. A leftover OWN.SEM would hold up whatever checks for it.
  inst.Write("TABULON.CFG", "LOGFILE TABULON.LOG\r\nSEMAPHORE OWN.SEM SET\r\n");
  RunResult r = inst.Run("tabulon", {});
  EXPECT_EQ(r.exit_code, 246);
  EXPECT_FALSE(inst.Exists("OWN.SEM"));
  EXPECT_FALSE(inst.Exists("TABULON.BSY"));
}

}  // namespace
