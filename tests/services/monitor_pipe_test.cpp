#include "services/monitor_pipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

#include "test_util.h"

namespace {

class MonitorPipeTest : public ::testing::Test {
 protected:
  void SetUp() override { MonitorPipe().poll_delay_ms = 1; }
  void TearDown() override { CloseMonitorPipe(); }
  std::string Fifo() const { return dir_.str() + "/SNOOP"; }

  // Everything waiting in the pipe for a reader opened without blocking.
  static std::string Drain(int reader) {
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = read(reader, buffer, sizeof buffer)) > 0) out.append(buffer, n);
    return out;
  }
  TempDir dir_;
};

TEST(MonitorPipeName, PipeNamesLieUnderTmp) {
  EXPECT_EQ(MonitorPipeFilePath("\\PIPE\\TABULON"), "/tmp/PIPE/TABULON");
  EXPECT_EQ(MonitorPipeFilePath("\\pipe\\Mon\\Tbn"), "/tmp/PIPE/Mon/Tbn");
  EXPECT_EQ(MonitorPipeFilePath("/var/run/tbn"), "/var/run/tbn");
}

TEST_F(MonitorPipeTest, WithoutReaderNothingBlocksAndMessagesAreDropped) {
  std::string fifo = dir_.str() + "/SUB/DIR/SNOOP";
  auto start = std::chrono::steady_clock::now();
  CreateMonitorPipe(fifo, "greeting");
  for (int i = 0; i < 100; ++i) WriteMonitorPipe("lost");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(QueryMonitorPipeState(), kPipeListening);

  // Nothing was kept for a reader that comes later.
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  WriteMonitorPipe("seen");
  EXPECT_EQ(Drain(reader), "seen\n");
  close(reader);
}

TEST_F(MonitorPipeTest, AReaderThatLeavesIsLetGoAndTheNextOneIsTaken) {
  CreateMonitorPipe(Fifo(), "greeting");
  int first = open(Fifo().c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(first, 0);
  WriteMonitorPipe("one");
  WriteMonitorPipe("two");
  EXPECT_EQ(Drain(first), "one\ntwo\n");
  close(first);

  WriteMonitorPipe("nobody");  // EPIPE, and no SIGPIPE ends the test process
  EXPECT_EQ(QueryMonitorPipeState(), kPipeListening);

  int second = open(Fifo().c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(second, 0);
  WriteMonitorPipe("three \x1B[2J\r\n\x7F\x84");  // no control byte reaches the monitor
  EXPECT_EQ(Drain(second), "three ?[2J???\x84\n");

  // Around a child program the reader is let go (it sees the end) and none is taken until
  // the pipe is reconnected.
  DisconnectMonitorPipe();
  WriteMonitorPipe("while the child runs");
  EXPECT_EQ(Drain(second), "");
  close(second);
  int third = open(Fifo().c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(third, 0);
  EXPECT_EQ(QueryMonitorPipeState(), kPipeDisconnected);
  ReconnectMonitorPipe();
  EXPECT_EQ(QueryMonitorPipeState(), kPipeConnected);
  WriteMonitorPipe("four");
  EXPECT_EQ(Drain(third), "four\n");
  close(third);
}

TEST_F(MonitorPipeTest, CatShowsTheGreetingAndEveryMessage) {
  ASSERT_EQ(mkfifo(Fifo().c_str(), 0600), 0);
  FILE* cat = popen(("cat " + Fifo() + " > " + dir_.str() + "/seen").c_str(), "w");
  ASSERT_NE(cat, nullptr);
  // Wait until cat has the FIFO open rather than for a fixed time.
  MonitorPipe().poll_delay_ms = 20;
  for (int i = 0; i < 200 && MonitorPipe().fd < 0; ++i) {
    CreateMonitorPipe(Fifo(), "TABULON 3.10-Linux");
  }
  WriteMonitorPipe("+ 12:00:00 TBN3 Begin");
  WriteMonitorPipe("% 12:00:01 TBN3 Area FILES");
  CloseMonitorPipe();  // cat sees the end and finishes
  pclose(cat);
  EXPECT_EQ(ReadFileBytes(dir_.path() / "seen"),
            "TABULON 3.10-Linux\n+ 12:00:00 TBN3 Begin\n% 12:00:01 TBN3 Area FILES\n");
}

TEST_F(MonitorPipeTest, AnythingButOurOwnFifoIsNeverWritten) {
  WriteFileBytes(Fifo(), "a plain file\n");
  CreateMonitorPipe(Fifo(), "greeting");
  WriteMonitorPipe("message");
  EXPECT_FALSE(MonitorPipe().open);
  EXPECT_EQ(ReadFileBytes(Fifo()), "a plain file\n");

  std::string link = dir_.str() + "/LINK";
  ASSERT_EQ(symlink(Fifo().c_str(), link.c_str()), 0);
  CreateMonitorPipe(link, "greeting");
  EXPECT_FALSE(MonitorPipe().open);
}

}  // namespace
