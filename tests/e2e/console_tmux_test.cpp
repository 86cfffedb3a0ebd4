// The console on a real terminal: a small console program runs in tmux (80 x 25, no status
// line) and is answered with keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

bool HaveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// One tmux server of its own (its own socket) running the console driver.
class TmuxRun {
 public:
  explicit TmuxRun(const std::string& mode) {
    static int serial = 0;
    socket_ = "tbcon" + std::to_string(getpid()) + "_" + std::to_string(serial++);
    char tmpl[] = "/tmp/tbconXXXXXX";
    dir_ = mkdtemp(tmpl);
    file_ = dir_ + "/notes";
    WriteFileBytes(dir_ + "/tmux.conf", "set -g status off\nset -g remain-on-exit on\n");
    // The shell that records the exit status takes Ctrl-C and Ctrl-\ with a handler of its
    // own (reset to the default for the program it starts), so it outlives them.
    WriteFileBytes(dir_ + "/run.sh", "trap : INT QUIT\n\"$@\"\ncode=$?\nstty -a > " + file_ + ".stty\necho $code > " + file_ + ".exit\n");
    std::string driver = std::string(TABULON_BIN_DIR) + "/console_driver";
    Tmux("-f " + dir_ + "/tmux.conf new-session -d -x 80 -y 25 -s t sh " + dir_ + "/run.sh " +
         driver + " " + mode + " " + file_);
  }
  ~TmuxRun() {
    Tmux("kill-server");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Tmux(const std::string& args) const {
    return Shell("TERM=xterm tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  std::string Screen() const { return Tmux("capture-pane -p -t t"); }
  void Keys(const std::string& keys) const { Tmux("send-keys -t t " + keys); }
  bool ScreenShows(const std::string& text, int ms = 10000) const {
    return WaitFor([&] { return Screen().find(text) != std::string::npos; }, ms);
  }
  std::string Notes() const { return ReadFileBytes(file_); }
  // The terminal modes after the program ended.
  std::string TerminalModes() const { return ReadFileBytes(file_ + ".stty"); }
  // The exit status once the program has ended; -1 when it did not end in time.
  int ExitStatus() const {
    int status = -1;
    WaitFor([&] {
      std::string s = ReadFileBytes(file_ + ".exit");
      if (s.empty() || s.back() != '\n') return false;
      status = std::atoi(s.c_str());
      return true;
    });
    return status;
  }
  void Stop() const { WriteFileBytes(file_ + ".stop", ""); }

 private:
  std::string socket_, dir_, file_;
};

class ConsoleTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(ConsoleTmux, BoxIsAnsweredWithKeys) {
  struct Case {
    const char* keys;
    int status;
  };
  for (const Case& c : {Case{"Right Enter", 11}, Case{"y", 10}, Case{"Tab Tab N", 11}, Case{"Escape", 9}}) {
    TmuxRun run("box");
    ASSERT_TRUE(run.ScreenShows("Keep the descriptions ?")) << run.Screen();
    std::string screen = run.Screen();
    EXPECT_NE(screen.find("\u2552"), std::string::npos);  // frames drawn as their glyphs
    EXPECT_NE(screen.find("Yes"), std::string::npos);
    run.Keys(c.keys);
    EXPECT_EQ(run.ExitStatus(), c.status) << c.keys;
  }
}

TEST_F(ConsoleTmux, BreakAnsweredYesEndsTheRunWith253) {
  TmuxRun run("work");
  ASSERT_TRUE(run.ScreenShows("working 3")) << run.Screen();
  run.Keys("C-c");
  ASSERT_TRUE(run.ScreenShows("Do you want abbort this session ?")) << run.Screen();
  run.Keys("y");
  EXPECT_EQ(run.ExitStatus(), 253);
  EXPECT_EQ(run.Notes().find("continued"), std::string::npos);
  // The terminal was given back: the program's screen is gone with the alternate screen.
  EXPECT_EQ(run.Screen().find("working"), std::string::npos) << run.Screen();
}

TEST_F(ConsoleTmux, BreakAnsweredNoLetsTheRunGoOn) {
  TmuxRun run("work");
  ASSERT_TRUE(run.ScreenShows("working 3")) << run.Screen();
  run.Keys("C-c");
  ASSERT_TRUE(run.ScreenShows("Do you want abbort this session ?")) << run.Screen();
  run.Keys("'C-\\'");  // Ctrl-Break while the question is open: no second box
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  run.Keys("n");
  EXPECT_TRUE(WaitFor([&] { return run.Screen().find("abbort") == std::string::npos; }))
      << run.Screen();
  // Still working: the output goes on.
  std::string before = run.Screen();
  EXPECT_TRUE(WaitFor([&] { return run.Screen() != before; })) << before;
  EXPECT_EQ(run.Screen().find("abbort"), std::string::npos);
  run.Stop();
  EXPECT_EQ(run.ExitStatus(), 0);
  EXPECT_NE(run.Notes().find("continued"), std::string::npos);
}

TEST_F(ConsoleTmux, TerminalIsGivenBackAfterACrash) {
  TmuxRun run("crash");
  EXPECT_EQ(run.ExitStatus(), 128 + 6);  // SIGABRT
  std::string modes = run.TerminalModes();
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo"), std::string::npos) << modes;
  EXPECT_EQ(run.Screen().find("Console driver"), std::string::npos) << run.Screen();
}

}  // namespace
