#include "services/semaphores.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "console/console_test_util.h"
#include "foundation/dates.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/exclusive_create.h"
#include "platform/stamps.h"
#include "services/busy_file.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// A clock that moves on only with the pauses of the wait.
int64_t g_clock = 0;
int g_pauses = 0;
std::function<void()> g_on_pause;
int64_t FakeNow() { return g_clock; }
void FakePause(int ms) {
  ++g_pauses;
  if (g_pauses % 10 == 0) ++g_clock;  // ten pauses of 100 ms make a second
  if (g_on_pause) g_on_pause();
}

// Sets a file's last-write time to `age_seconds` before the fake clock's now.
void Age(const fs::path& p, int64_t age_seconds) {
  WriteFileBytes(p, "");
  // The stamps compare in the local seconds of the packed form; set the host time so.
  int64_t now_host = static_cast<int64_t>(time(nullptr));
  auto target = fs::file_time_type::clock::now() - std::chrono::seconds(age_seconds);
  fs::last_write_time(p, target);
  g_clock = DosStampToUnixTime(PackHostTime(static_cast<time_t>(now_host)));
}

class SemaphoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    idle_.clock.now = FakeNow;
    idle_.clock.pause_ms = FakePause;
    g_pauses = 0;
    g_on_pause = nullptr;
  }
  TempDir dir_;
  IdleTime idle_;  // the waits of the test's run, on the fake clock
};

TEST_F(SemaphoreTest, StaleOrMissingFilesCauseNoWait) {
  WaitForSemaphore("NONE.SEM", 6, 0, idle_);
  Age(dir_.path() / "OLD.SEM", 7 * 3600);
  WaitForSemaphore("OLD.SEM", 6, 0, idle_);
  EXPECT_EQ(g_pauses, 0);
}

TEST_F(SemaphoreTest, DeletedFileEndsTheWaitWithinFiveSeconds) {
  Age(dir_.path() / "BUSY.SEM", 60);
  g_on_pause = [this] {
    if (g_pauses == 20) fs::remove(dir_.path() / "BUSY.SEM");
  };
  WaitForSemaphore("busy.sem", 6, 0, idle_);
  EXPECT_LE(g_pauses, 60);
  EXPECT_GE(g_pauses, 50);
  EXPECT_GE(idle_.seconds, 4u);
  EXPECT_LE(idle_.seconds, 7u);
}

TEST_F(SemaphoreTest, TheBoxCountsDownOnAClearLine) {
  CloseAllWindows();
  ScreenClear();
  Age(dir_.path() / "BUSY.SEM", 60);
  std::string line;
  g_on_pause = [this, &line] {
    if (g_pauses != 25) return;  // after two redraws
    for (int row = 0; row < kScreenRows; ++row)
      if (RowText(row).find("state entered") != std::string::npos) line = RowText(row);
    fs::remove(dir_.path() / "BUSY.SEM");
  };
  WaitForSemaphore("BUSY.SEM", 6, 0, idle_);
  EXPECT_NE(line.find("Idle state entered (05:5"), std::string::npos) << line;
  EXPECT_EQ(line.find("IdIdle"), std::string::npos) << line;
  EXPECT_EQ(line.find("state entered", line.find("state entered") + 1), std::string::npos)
      << line;
}

TEST_F(SemaphoreTest, FileThatStaysEndsTheWaitWhenStale) {
  Age(dir_.path() / "BUSY.SEM", 3600 - 3);  // stale after 3 more seconds with a 1-hour limit
  WaitForSemaphore("BUSY.SEM", 1, 0, idle_);
  EXPECT_GE(g_pauses, 20);
  EXPECT_LE(g_pauses, 50);
}

TEST_F(SemaphoreTest, RecheckSkipsFilesThisRunCreated) {
  Age(dir_.path() / "A.SEM", 3600 - 2);
  Age(dir_.path() / "B.SEM", 60);
  Settings cfg;
  cfg.semaphore_list = {
      {"B.SEM", kSemaphoreCheck | kSemaphoreSet | kSemaphoreCreated, 1},
      {"A.SEM", kSemaphoreCheck, 1},
      {"B.SEM", kSemaphoreCheck, 1},
  };
  RecheckSemaphores(cfg, idle_);
  // Only A.SEM was waited for (about two seconds); B.SEM is this run's own.
  EXPECT_GE(g_pauses, 10);
  EXPECT_LE(g_pauses, 40);
}

TEST_F(SemaphoreTest, OnlyOwnFilesAreDeleted) {
  for (const char* name : {"OWN.SEM", "SET.SEM", "CHECK.SEM"})
    WriteFileBytes(dir_.path() / name, "");
  const SemaphoreList list = {
      {"OWN.SEM", kSemaphoreSet | kSemaphoreCreated, 6},
      {"SET.SEM", kSemaphoreSet, 6},
      {"CHECK.SEM", kSemaphoreCheck, 255},
  };
  DeleteOwnSemaphores(list);
  EXPECT_FALSE(fs::exists(dir_.path() / "OWN.SEM"));
  EXPECT_TRUE(fs::exists(dir_.path() / "SET.SEM"));
  EXPECT_TRUE(fs::exists(dir_.path() / "CHECK.SEM"));
}

// Where the file system takes no locks, the age of the busy file tells whether it is stale.
TEST(BusyFileTest, AgesAndOwnership) {
  TempDir dir;
  ForceNoFileLocks(true);
  const fs::path busy = dir.path() / "TABULON.BSY";
  const std::string name = (dir.path() / "TABULON.BSY").string();
  int64_t now = CurrentUnixTime();
  struct Case {
    int64_t age;  // seconds; -1: no file
    BusyClaim claim;
  };
  const Case cases[] = {
      {-1, BusyClaim::kOurs},
      {5 * 3600 + 59 * 60, BusyClaim::kAnotherRun},
      {6 * 3600 + 60, BusyClaim::kOurs},
  };
  for (const Case& c : cases) {
    fs::remove(busy);
    if (c.age >= 0) {
      WriteFileBytes(busy, "");
      fs::last_write_time(busy, fs::file_time_type::clock::now() - std::chrono::seconds(c.age));
    }
    EXPECT_EQ(ClaimBusyFile(name, now), c.claim) << c.age;
    EXPECT_TRUE(fs::exists(busy));
  }
  // Ours now: the second claim of the same run finds it young.
  EXPECT_TRUE(BusyFileIsOurs());
  EXPECT_EQ(ClaimBusyFile(name, now), BusyClaim::kAnotherRun);
  ForceNoFileLocks(false);
}

// Without locks a stale busy file is removed only under the take-over marker TABULON.BS~: a
// fresh marker means another run is taking over this moment (the stale file stays); one older
// than a minute was left by a killed run and goes; a take-over leaves no marker behind.
TEST(BusyFileTest, StaleFileTakenOverUnderTheMarker) {
  TempDir dir;
  ForceNoFileLocks(true);
  const fs::path busy = dir.path() / "TABULON.BSY";
  const fs::path marker = dir.path() / "TABULON.BS~";
  const std::string name = busy.string();
  struct Case {
    int64_t marker_age;  // seconds; -1: no marker
    BusyClaim claim;
  };
  const Case cases[] = {
      {-1, BusyClaim::kOurs},
      {10, BusyClaim::kAnotherRun},
      {120, BusyClaim::kOurs},
  };
  for (const Case& c : cases) {
    fs::remove(busy);
    fs::remove(marker);
    WriteFileBytes(busy, "");
    fs::last_write_time(busy, fs::file_time_type::clock::now() - std::chrono::hours(7));
    const auto stale_time = fs::last_write_time(busy);
    if (c.marker_age >= 0) {
      WriteFileBytes(marker, "");
      fs::last_write_time(marker,
                          fs::file_time_type::clock::now() - std::chrono::seconds(c.marker_age));
    }
    EXPECT_EQ(ClaimBusyFile(name, CurrentUnixTime()), c.claim) << c.marker_age;
    ASSERT_TRUE(fs::exists(busy)) << c.marker_age;
    if (c.claim == BusyClaim::kOurs) {
      EXPECT_NE(fs::last_write_time(busy), stale_time) << c.marker_age;
      EXPECT_FALSE(fs::exists(marker)) << c.marker_age;
    } else {
      EXPECT_EQ(fs::last_write_time(busy), stale_time) << c.marker_age;
      EXPECT_TRUE(fs::exists(marker)) << c.marker_age;
    }
  }
  ReleaseBusyFile();
  ForceNoFileLocks(false);
}

// Where it takes locks, the lock tells: a file no process holds is taken over whatever its date.
TEST(BusyFileTest, ALockTellsALiveRun) {
  TempDir dir;
  const fs::path busy = dir.path() / "TABULON.BSY";
  const int64_t now = CurrentUnixTime();
  struct Case {
    int64_t age;  // seconds; negative: dated in the future
    bool held;
    BusyClaim claim;
  } cases[] = {
      {60, false, BusyClaim::kOurs},
      {-48 * 3600, false, BusyClaim::kOurs},
      {7 * 3600, true, BusyClaim::kAnotherRun},
  };
  for (const Case& c : cases) {
    ReleaseBusyFile();
    fs::remove(busy);
    MarkerFile holder;
    if (c.held) {
      ASSERT_EQ(CreateMarkerFile(busy.string(), holder), CreateOutcome::kCreated);
      ASSERT_TRUE(holder.locked);
    } else {
      WriteFileBytes(busy, "");
    }
    fs::last_write_time(busy, fs::file_time_type::clock::now() - std::chrono::seconds(c.age));
    EXPECT_EQ(ClaimBusyFile(busy.string(), now), c.claim) << c.age;
    EXPECT_EQ(BusyFileIsOurs(), c.claim == BusyClaim::kOurs) << c.age;
    EXPECT_TRUE(fs::exists(busy));
  }
}

TEST(BusyFileTest, ReleasedOnlyWhileStillOurs) {
  TempDir dir;
  const fs::path busy = dir.path() / "TABULON.BSY";
  ASSERT_EQ(ClaimBusyFile(busy.string(), CurrentUnixTime()), BusyClaim::kOurs);
  fs::last_write_time(busy, fs::file_time_type::clock::now() - std::chrono::hours(1));
  RefreshBusyFile();
  EXPECT_GT(fs::last_write_time(busy), fs::file_time_type::clock::now() - std::chrono::minutes(1));
  // Another run replaced it (say, after ours went stale): it stays.
  fs::remove(busy);
  WriteFileBytes(busy, "");
  EXPECT_FALSE(BusyFileIsOurs());
  EXPECT_TRUE(::Run().busy_file_not_ours);
  ReleaseBusyFile();
  EXPECT_TRUE(fs::exists(busy));
  // Our own one goes.
  fs::remove(busy);
  ASSERT_EQ(ClaimBusyFile(busy.string(), CurrentUnixTime()), BusyClaim::kOurs);
  ReleaseBusyFile();
  EXPECT_FALSE(fs::exists(busy));
}

TEST(BusyFileTest, ADirectoryInTheWayCannotBeReplaced) {
  TempDir dir;
  fs::create_directory(dir.path() / "TABULON.BSY");
  EXPECT_EQ(ClaimBusyFile((dir.path() / "TABULON.BSY").string(), CurrentUnixTime()),
            BusyClaim::kCannotCreate);
}

}  // namespace
