// Special files where a file is expected, and runs that are stopped or killed: every run ends by
// itself, and a killed run's busy file does not keep the next run out.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_util.h"

namespace fs = std::filesystem;

namespace {

const std::string kList = "FILELIST ALL.TXT ALL All files\r\nEND FILELIST\r\n";

void MakeFifo(const Installation& inst, const std::string& rel) {
  fs::create_directories((inst.dir() / rel).parent_path());
  ASSERT_EQ(mkfifo((inst.dir() / rel).c_str(), 0600), 0) << rel;
}

// A named pipe (no writer ever comes) in the place of each file a run reads: the open must not
// wait, and the file fails as one that cannot be opened does, with that file's error.
TEST(SpecialFiles, AFifoWhereAFileIsExpectedFailsLikeAnUnreadableFile) {
  struct Case {
    const char* what;
    const char* program;
    const char* config;
    const char* fifo;
    int code;
    const char* log_text;  // in the program's log
  } cases[] = {
      {"files.bbs", "tabulon", "", "FILES/FILES.BBS", 0,
       "Can't open file (FILES\\FILES.BBS), Rc: 5"},
      {"area file", "tabulon", "", "AREAS.BBS", 252, "AREAS.BBS"},
      {"include", "tabulon", "INCLUDE INC.CFG\r\n", "INC.CFG", 252, "INC.CFG)"},
      {"template", "tabulon", "BBSHEADER AREA X ALL.TPL\r\n",
       "ALL.TPL", 240, "Templatefile ALL.TPL not found!"},
      {"font", "tabulon", "LOADFONT BIG.FNT\r\n", "BIG.FNT", 244, "End (Exitcode 244)"},
      {"files.bbs", "kordex", "", "FILES/FILES.BBS", 0, "End (Exitcode 0)"},
      {"area file", "kordex", "", "AREAS.BBS", 252, "AREAS.BBS"},
      {"include", "kordex", "INCLUDE INC.CFG\r\n", "INC.CFG", 252, "INC.CFG)"},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.program) + ", " + c.what;
    Installation inst({c.program});
    inst.Write("TABULON.CFG", std::string("LOGFILE RUN.LOG\r\nMAXAREAFILE AREAS.BBS\r\n") +
                                  c.config + kList);
    if (std::string(c.fifo) != "AREAS.BBS")
      inst.Write("AREAS.BBS", "AREA ONE\r\n  DOWNLOAD FILES\r\nEND AREA\r\n");
    inst.Write("FILES/ONE.ZIP", "x");
    MakeFifo(inst, c.fifo);
    RunResult r = inst.Run(c.program, {}, {}, 20);
    EXPECT_EQ(r.exit_code, c.code) << what << "\n" << r.out << r.err;
    std::string log = inst.Read("RUN.LOG");
    EXPECT_NE(log.find(c.log_text), std::string::npos) << what << "\n" << log;
    EXPECT_FALSE(inst.Exists("TABULON.BSY")) << what;
  }
}

// A request to stop that comes while the run waits (here on a semaphore, for hours) ends the
// wait: the run goes through its exit step (code 253) and removes its busy file.
TEST(SpecialFiles, AStopSignalEndsAWait) {
  for (const char* program : {"tabulon", "kordex"}) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      std::string what = std::string(program) + " signal " + std::to_string(sig);
      Installation inst({program});
      inst.Write("TABULON.CFG",
                 "LOGFILE RUN.LOG\r\nMAXAREAFILE AREAS.BBS\r\nSEMAPHORE BBS.SEM CHECK 12\r\n" + kList);
      inst.Write("AREAS.BBS", "% none\r\n");
      inst.Write("BBS.SEM", "");
      SignalPlan plan{sig, [&] {
                        return inst.Read("RUN.LOG").find("Idle state entered") != std::string::npos;
                      }};
      RunResult r = inst.Run(program, {}, {}, 30, plan);
      EXPECT_EQ(r.exit_code, 253) << what << "\n" << r.out << r.err;
      EXPECT_NE(inst.Read("RUN.LOG").find("End (Exitcode 253)"), std::string::npos) << what;
      EXPECT_FALSE(inst.Exists("TABULON.BSY")) << what;
    }
  }
}

// The busy file tells a live run by its lock, not by its date: a file no process holds locked is
// taken over at once, whatever its date; a locked one ends the run with 238, however old.
TEST(SpecialFiles, BusyFileIsTakenOverUnlessARunHoldsIt) {
  struct Case {
    const char* what;
    int age_seconds;  // negative: dated in the future
    bool locked;
    int code;
  } cases[] = {
      {"left a minute ago", 60, false, 0},
      {"dated a day ahead", -24 * 3600, false, 0},
      {"held, seven hours old", 7 * 3600, true, 238},
      {"held, a minute old", 60, true, 238},
  };
  for (const char* program : {"tabulon", "kordex"}) {
    for (const Case& c : cases) {
      std::string what = std::string(program) + ", " + c.what;
      Installation inst({program});
      inst.Write("TABULON.CFG", "LOGFILE RUN.LOG\r\nMAXAREAFILE AREAS.BBS\r\n" + kList);
      inst.Write("AREAS.BBS", "% none\r\n");
      inst.Write("TABULON.BSY", "");
      fs::last_write_time(inst.dir() / "TABULON.BSY",
                          fs::file_time_type::clock::now() - std::chrono::seconds(c.age_seconds));
      std::unique_ptr<LockHolder> holder;
      if (c.locked) holder = std::make_unique<LockHolder>(inst.dir() / "TABULON.BSY");
      RunResult r = inst.Run(program, {});
      EXPECT_EQ(r.exit_code, c.code) << what << "\n" << r.out << r.err;
      // Taken over and removed at the end, or left to the run that holds it.
      EXPECT_EQ(inst.Exists("TABULON.BSY"), c.locked) << what;
    }
  }
}

// A run killed outright leaves its busy file behind; the next run takes it over at once.
TEST(SpecialFiles, KilledRunsBusyFileIsTakenOverAtOnce) {
  for (const char* program : {"tabulon", "kordex"}) {
    Installation inst({program});
    inst.Write("TABULON.CFG",
               "LOGFILE RUN.LOG\r\nMAXAREAFILE AREAS.BBS\r\nSEMAPHORE BBS.SEM CHECK 12\r\n" + kList);
    inst.Write("AREAS.BBS", "% none\r\n");
    inst.Write("BBS.SEM", "");
    SignalPlan plan{SIGKILL, [&] {
                      return inst.Read("RUN.LOG").find("Idle state entered") != std::string::npos;
                    }};
    RunResult killed = inst.Run(program, {}, {}, 30, plan);
    ASSERT_EQ(killed.signal, SIGKILL) << program;
    ASSERT_TRUE(inst.Exists("TABULON.BSY")) << program;
    fs::remove(inst.dir() / "BBS.SEM");
    RunResult next = inst.Run(program, {});
    EXPECT_EQ(next.exit_code, 0) << program << "\n" << inst.Read("RUN.LOG");
    EXPECT_FALSE(inst.Exists("TABULON.BSY")) << program;
  }
}

// Two runs started together, with or without a busy file left behind: exactly one gets in, the
// other ends with 238. The one that got in waits on a semaphore until both have started.
TEST(SpecialFiles, TwoRunsStartedTogetherLetExactlyOneIn) {
  struct Case {
    const char* first;
    const char* second;
    bool left_behind;
  } cases[] = {
      {"tabulon", "tabulon", false},
      {"tabulon", "tabulon", true},
      {"tabulon", "kordex", true},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.first) + "+" + c.second + (c.left_behind ? ", stale" : "");
    Installation inst({"tabulon", "kordex"});
    inst.Write("TABULON.CFG",
               "LOGFILE RUN.LOG\r\nMAXAREAFILE AREAS.BBS\r\nSEMAPHORE BBS.SEM CHECK 12\r\n" + kList);
    inst.Write("AREAS.BBS", "% none\r\n");
    inst.Write("BBS.SEM", "");
    if (c.left_behind) inst.Write("TABULON.BSY", "");
    RunResult results[2];
    std::thread first([&] { results[0] = inst.Run(c.first, {}, {}, 40); });
    std::thread second([&] { results[1] = inst.Run(c.second, {}, {}, 40); });
    // Once one run waits, the other has long decided; then the waiting one is let go.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (inst.Read("RUN.LOG").find("Idle state entered") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    fs::remove(inst.dir() / "BBS.SEM");
    first.join();
    second.join();
    std::vector<int> codes = {results[0].exit_code, results[1].exit_code};
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{0, 238})) << what;
    EXPECT_FALSE(inst.Exists("TABULON.BSY")) << what;
  }
}

}  // namespace
