// Several runs claiming the busy file at the same instant, as separate processes released
// together from a barrier, many rounds: exactly one owns it each round, whether the file is
// missing or a stale one that a killed run left behind, with and without file locks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "platform/exclusive_create.h"
#include "services/busy_file.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRunsPerRound = 3;

enum class Stale { kNone, kLeftBehind };

// One round: every child waits at the barrier, claims, reports its claim and, when it owns the
// file, holds it until the round is over. Returns the claims in report order.
std::vector<BusyClaim> Round(const std::string& path, bool no_locks) {
  int barrier[2], results[2], hold[2];
  EXPECT_EQ(pipe(barrier), 0);
  EXPECT_EQ(pipe(results), 0);
  EXPECT_EQ(pipe(hold), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kRunsPerRound; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(barrier[1]);
      close(results[0]);
      close(hold[1]);
      char byte;
      while (read(barrier[0], &byte, 1) > 0) {
      }
      ForceNoFileLocks(no_locks);
      const BusyClaim claim = ClaimBusyFile(path, CurrentUnixTime());
      const char report = static_cast<char>(claim);
      if (write(results[1], &report, 1) != 1) _exit(2);
      while (read(hold[0], &byte, 1) > 0) {
      }
      // Ends without releasing: the next round finds the file left behind, as after a kill.
      _exit(0);
    }
    children.push_back(pid);
  }
  close(barrier[0]);
  close(results[1]);
  close(hold[0]);
  close(barrier[1]);  // all released at once
  std::vector<BusyClaim> claims;
  char report;
  while (static_cast<int>(claims.size()) < kRunsPerRound && read(results[0], &report, 1) == 1)
    claims.push_back(static_cast<BusyClaim>(report));
  close(hold[1]);
  close(results[0]);
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  return claims;
}

void ClaimRounds(bool no_locks, int rounds) {
  TempDir dir;
  const std::string path = (dir.path() / "TABULON.BSY").string();
  for (int round = 0; round < rounds; ++round) {
    // Even rounds: no busy file. Odd rounds: the one the last owner left behind, made stale by
    // its age where no locks can tell.
    if (round % 2 == 0) fs::remove(path);
    if (no_locks && fs::exists(path))
      fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(7));
    const std::vector<BusyClaim> claims = Round(path, no_locks);
    ASSERT_EQ(claims.size(), static_cast<size_t>(kRunsPerRound)) << "round " << round;
    int ours = 0, others = 0;
    for (BusyClaim c : claims) {
      if (c == BusyClaim::kOurs) ++ours;
      if (c == BusyClaim::kAnotherRun) ++others;
    }
    ASSERT_EQ(ours, 1) << "round " << round << (round % 2 ? " (stale file)" : " (no file)");
    ASSERT_EQ(others, kRunsPerRound - 1) << "round " << round;
  }
}

TEST(BusyFileRace, OneOwnerAmongRunsStartedTogether) { ClaimRounds(false, 50); }

TEST(BusyFileRace, OneOwnerWithoutFileLocks) { ClaimRounds(true, 50); }

}  // namespace
