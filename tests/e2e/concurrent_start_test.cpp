// Two Tabulon runs started at the same moment in one installation, many rounds: exactly one
// works, the other ends with 238 at once, whether no busy file is there or a stale one that a
// killed run left behind. The winner is held in the idle wait of a CHECK semaphore, so it
// still holds the busy file whatever the timing of the other's start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_util.h"

namespace {

namespace fs = std::filesystem;

const std::string kConfig =
    "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\nSEMAPHORE BBS.SEM CHECK\r\n"
    "FILELIST ALL.TXT ALL\r\nEND FILELIST\r\n";

// Starts `count` runs of the installation's tabulon, each held at a barrier until all are
// forked, then released together. Output goes to /dev/null, the environment is the test runner's
// (PATH, HOME, TZ).
std::vector<pid_t> StartTogether(const Installation& inst, int count) {
  int barrier[2];
  if (pipe(barrier) != 0) return {};
  const std::string program = (inst.dir() / "tabulon").string();
  const std::string home = "HOME=" + inst.dir().string();
  std::vector<pid_t> pids;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(barrier[1]);
      const int null = open("/dev/null", O_RDWR);
      for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
      if (chdir(inst.dir().c_str()) != 0) _exit(126);
      char byte;
      while (read(barrier[0], &byte, 1) > 0) {
      }
      std::string argv0 = program, path = "PATH=/usr/bin:/bin", env_home = home, tz = "TZ=UTC";
      char* argv[] = {argv0.data(), nullptr};
      char* envp[] = {path.data(), env_home.data(), tz.data(), nullptr};
      execve(program.c_str(), argv, envp);
      _exit(127);
    }
    pids.push_back(pid);
  }
  close(barrier[0]);
  close(barrier[1]);
  return pids;
}

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status); }

// Waits for the log to say that a run has entered the idle wait (false when it never does).
bool IdleStateEntered(const Installation& inst) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    if (inst.Exists("TABULON.LOG") &&
        inst.Read("TABULON.LOG").find("Idle state entered") != std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(ConcurrentStartE2E, OfTwoRunsStartedTogetherOneWorksTheOtherEnds238) {
  Installation inst;
  inst.Write("TABULON.CFG", kConfig);
  inst.Write("AREAS.BBS", "AREA UPLOADS\r\n  DOWNLOAD FILES\\UPLOADS\r\nEND AREA\r\n");
  inst.Write("FILES/UPLOADS/FILES.BBS", "HELLO.TXT    A first upload\r\n");
  inst.Write("FILES/UPLOADS/HELLO.TXT", "hello");
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    const bool stale = round % 2 == 1;
    SCOPED_TRACE("round " + std::to_string(round) + (stale ? " (stale busy file)" : ""));
    // A busy file that no process holds: what a killed run leaves behind.
    if (stale) inst.Write("TABULON.BSY", "");
    fs::remove(inst.dir() / "TABULON.LOG");
    inst.Write("BBS.SEM", "");
    const std::vector<pid_t> pids = StartTogether(inst, 2);
    ASSERT_EQ(pids.size(), 2u);

    int status = 0;
    const pid_t first = waitpid(-1, &status, 0);
    ASSERT_TRUE(first == pids[0] || first == pids[1]);
    const pid_t winner = first == pids[0] ? pids[1] : pids[0];
    EXPECT_EQ(ExitCodeOf(status), 238);
    ASSERT_TRUE(IdleStateEntered(inst)) << inst.Read("TABULON.LOG");

    if (round + 1 < kRounds) {
      // Ended by a stop signal in its idle wait: it gives its busy file up on the way out.
      kill(winner, SIGTERM);
      ASSERT_EQ(waitpid(winner, &status, 0), winner);
      EXPECT_EQ(ExitCodeOf(status), 253);
    } else {
      // The BBS lets go: the run works to its end.
      fs::remove(inst.dir() / "BBS.SEM");
      ASSERT_EQ(waitpid(winner, &status, 0), winner);
      EXPECT_EQ(ExitCodeOf(status), 0) << inst.Read("TABULON.LOG");
      EXPECT_NE(inst.Read("TABULON.LOG").find("Processing area UPLOADS"), std::string::npos);
    }
    EXPECT_FALSE(inst.Exists("TABULON.BSY"));
    const std::string log = inst.Read("TABULON.LOG");
    EXPECT_EQ(log.find("Idle state entered"), log.rfind("Idle state entered")) << log;
  }
}

}  // namespace
