// The console on a real terminal: a small console program runs in tmux (80 x 25, no status
// line) and is answered with keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "e2e/e2e_util.h"
#include "e2e/tmux_util.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// One tmux server of its own running the console driver in one of its modes, or a program of
// an installation in the installation's folder.
class TmuxRun {
 public:
  explicit TmuxRun(const std::string& mode) {
    Prepare();
    Start(std::string(TABULON_BIN_DIR) + "/console_driver " + mode + " " + file_, "");
  }
  TmuxRun(const std::string& program, const fs::path& folder) {
    Prepare();
    Start((folder / program).string(), folder.string());
  }
  ~TmuxRun() {
    server_.Tmux("kill-server");  // before its folder goes
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Tmux(const std::string& args) const { return server_.Tmux(args); }
  std::string Screen() const { return server_.Screen(); }
  void Keys(const std::string& keys) const { server_.Keys(keys); }
  bool ScreenShows(const std::string& text, int ms = 10000) const {
    return WaitUntil([&] { return Screen().find(text) != std::string::npos; }, ms);
  }
  std::string Notes() const { return ReadFileBytes(file_); }
  const std::string& NotesFile() const { return file_; }
  // The terminal modes after the program ended.
  std::string TerminalModes() const { return ReadFileBytes(file_ + ".stty"); }
  // The exit status once the program has ended; -1 when it did not end in time.
  int ExitStatus() const {
    int status = -1;
    WaitUntil([&] {
      std::string s = ReadFileBytes(file_ + ".exit");
      if (s.empty() || s.back() != '\n') return false;
      status = std::atoi(s.c_str());
      return true;
    }, 10000);
    return status;
  }
  void Stop() const { WriteFileBytes(file_ + ".stop", ""); }

 private:
  void Prepare() {
    char tmpl[] = "/tmp/tbconXXXXXX";
    dir_ = mkdtemp(tmpl);
    file_ = dir_ + "/notes";
    // The shell that records the exit status takes Ctrl-C and Ctrl-\ with a handler of its
    // own (reset to the default for the program it starts), so it outlives them.
    WriteFileBytes(dir_ + "/run.sh", "trap : INT QUIT\n\"$@\"\ncode=$?\nstty -a > " + file_ +
                                         ".stty\necho $code > " + file_ + ".exit\n");
  }
  void Start(const std::string& command, const std::string& folder) const {
    server_.Start(dir_ + "/tmux.conf", folder, "sh " + dir_ + "/run.sh " + command,
                  "set -g remain-on-exit on\n");
  }

  TmuxServer server_{"tbcon"};
  std::string dir_, file_;
};

// A configuration whose run waits (in its idle state) for BUSY.SEM, which is there.
void WaitOnASemaphore(const Installation& inst) {
  inst.Write("TABULON.CFG",
             "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\nSEMAPHORE BUSY.SEM CHECK 1\r\n"
             "FILELIST ALL.TXT ALL All files\r\nEND FILELIST\r\n");
  inst.Write("BUSY.SEM", "");
}

class ConsoleTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveTmux()) << "tmux is not installed (make test installs it)";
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
  EXPECT_TRUE(WaitUntil([&] { return run.Screen().find("abbort") == std::string::npos; }))
      << run.Screen();
  // Still working: the output goes on.
  std::string before = run.Screen();
  EXPECT_TRUE(WaitUntil([&] { return run.Screen() != before; })) << before;
  EXPECT_EQ(run.Screen().find("abbort"), std::string::npos);
  run.Stop();
  EXPECT_EQ(run.ExitStatus(), 0);
  EXPECT_NE(run.Notes().find("continued"), std::string::npos);
}

// The real program, held in its idle wait by a fresh semaphore file: a break answered No lets
// the wait go on; answered Yes the run ends with 253 and the log says why.
TEST_F(ConsoleTmux, TabulonAsksAtABreakAndEndsWith253OnYes) {
  Installation inst;
  WaitOnASemaphore(inst);
  TmuxRun run("tabulon", inst.dir());
  ASSERT_TRUE(run.ScreenShows("Idle state entered")) << run.Screen();

  run.Keys("C-c");
  ASSERT_TRUE(run.ScreenShows("Do you want abbort this session ?")) << run.Screen();
  run.Keys("n");
  ASSERT_TRUE(WaitUntil([&] { return run.Screen().find("abbort") == std::string::npos; }))
      << run.Screen();
  // The wait goes on: its count-down moves.
  std::string before = run.Screen();
  EXPECT_TRUE(WaitUntil([&] { return run.Screen() != before; }, 3000)) << before;
  EXPECT_NE(run.Screen().find("WAITING"), std::string::npos) << run.Screen();

  run.Keys("C-c");
  ASSERT_TRUE(run.ScreenShows("Do you want abbort this session ?")) << run.Screen();
  run.Keys("y");
  EXPECT_EQ(run.ExitStatus(), 253);
  std::string log = inst.Read("TABULON.LOG");
  EXPECT_TRUE(std::regex_search(
      log, std::regex("\r\n! \\d\\d [A-Z][a-z][a-z] \\d\\d:\\d\\d:\\d\\d TBN3 User break\r\n"
                      "\\+ .{15} TBN3 End \\(Exitcode 253\\)\r\n\r\n$")))
      << log;
}

// Ctrl-C while an archiver extracts FILE_ID.DIZ does not end the archiver: it finishes, its
// description is imported, and the question comes before the next file. Answered No, the run
// goes on with the other files.
TEST_F(ConsoleTmux, ABreakDuringAnArchiverIsAskedWhenItHasEnded) {
  Installation inst;
  inst.Write("TABULON.CFG",
             "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\n"
             "ARCHIVER SLOW\r\n  IDENT 0,41\r\n  EXTRACT sh SLOW.SH %A %P %F\r\nEND ARCHIVER\r\n"
             "FILELIST ALL.TXT ALL All files\r\nEND FILELIST\r\n");
  inst.Write("AREAS.BBS", "AREA UTIL\r\n  DOWNLOAD FILES\r\nEND AREA\r\n");
  inst.Write("SLOW.SH", "name=$(basename \"$1\")\ntouch \"STARTED.$name\"\nsleep 2\n"
                        "printf 'Described %s\\r\\n' \"$name\" > \"$2/FILE_ID.DIZ\"\n");
  std::string list;
  for (const char* name : {"A1.ARC", "A2.ARC", "A3.ARC"}) {
    inst.Write(std::string("FILES/") + name, "A archive");
    list += std::string(name) + "       Old text\r\n";
  }
  inst.Write("FILES/FILES.BBS", list);
  TmuxRun run("tabulon -I", inst.dir());
  ASSERT_TRUE(WaitUntil([&] { return inst.Exists("STARTED.A1.ARC"); })) << run.Screen();
  run.Keys("C-c");
  ASSERT_TRUE(run.ScreenShows("Do you want abbort this session ?")) << run.Screen();
  EXPECT_FALSE(inst.Exists("STARTED.A2.ARC"));  // asked between the files
  run.Keys("n");
  EXPECT_EQ(run.ExitStatus(), 0) << run.Screen();
  EXPECT_EQ(inst.Read("FILES/FILES.BBS"),
            "A1.ARC       Described A1.ARC\r\nA2.ARC       Described A2.ARC\r\n"
            "A3.ARC       Described A3.ARC\r\n");
  EXPECT_EQ(inst.Read("TABULON.LOG").find("import failed"), std::string::npos)
      << inst.Read("TABULON.LOG");
}

// A child on the terminal gets it in cooked mode on a cleared screen; afterwards the program's
// screen comes back whole.
TEST_F(ConsoleTmux, ChildGetsTheTerminalInCookedModeAndTheScreenComesBack) {
  TmuxRun run("child");
  ASSERT_TRUE(run.ScreenShows("from-2-child")) << run.Screen();
  EXPECT_EQ(run.Screen().find("Console driver"), std::string::npos) << run.Screen();
  ASSERT_TRUE(run.ScreenShows("back from the child")) << run.Screen();
  EXPECT_NE(run.Screen().find("Console driver"), std::string::npos) << run.Screen();
  EXPECT_EQ(run.Screen().find("from-2-child"), std::string::npos) << run.Screen();
  EXPECT_NE(run.Notes().find("rc 0"), std::string::npos) << run.Notes();
  run.Stop();
  EXPECT_EQ(run.ExitStatus(), 0);
  const std::string modes = ReadFileBytes(run.NotesFile() + ".child");
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo"), std::string::npos) << modes;
}

// A silent run keeps the screen and shows its title in a box; its output goes nowhere.
TEST_F(ConsoleTmux, SilentChildRunsBehindTheTitleBox) {
  TmuxRun run("quiet");
  ASSERT_TRUE(run.ScreenShows("Busy title")) << run.Screen();
  EXPECT_NE(run.Screen().find("Console driver"), std::string::npos) << run.Screen();
  ASSERT_TRUE(run.ScreenShows("back from the child")) << run.Screen();
  EXPECT_EQ(run.Screen().find("Busy title"), std::string::npos) << run.Screen();
  EXPECT_EQ(run.Screen().find("hidden-2"), std::string::npos) << run.Screen();
  run.Stop();
  EXPECT_EQ(run.ExitStatus(), 0);
}

TEST_F(ConsoleTmux, TerminalIsGivenBackAfterACrash) {
  TmuxRun run("crash");
  EXPECT_EQ(run.ExitStatus(), 128 + 6);  // SIGABRT
  std::string modes = run.TerminalModes();
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo"), std::string::npos) << modes;
  EXPECT_EQ(run.Screen().find("Console driver"), std::string::npos) << run.Screen();
}

// The DOS flavour: Ctrl-C reaches the program as a key in its BIOS keyboard buffer and raises
// the question at the next window write or key wait; a second Ctrl-C while it is shown opens no
// second box. Yes ends with 253; the log names the DPMI build and DOS.
TEST_F(ConsoleTmux, TabulonDosAsksAtABreakKeyAndEndsWith253OnYes) {
  Installation inst({"tabulon-dos"});
  WaitOnASemaphore(inst);
  TmuxRun run("tabulon-dos", inst.dir());
  ASSERT_TRUE(run.ScreenShows("Idle state entered")) << run.Screen();
  EXPECT_NE(run.Screen().find("v3.10-DPMI"), std::string::npos) << run.Screen();

  run.Keys("C-c");
  ASSERT_TRUE(run.ScreenShows("Do you want abbort this session ?")) << run.Screen();
  run.Keys("C-c");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run.Keys("n");
  ASSERT_TRUE(WaitUntil([&] { return run.Screen().find("abbort") == std::string::npos; }))
      << run.Screen();
  std::string before = run.Screen();
  EXPECT_TRUE(WaitUntil([&] { return run.Screen() != before; }, 3000)) << before;
  EXPECT_NE(run.Screen().find("WAITING"), std::string::npos) << run.Screen();

  run.Keys("C-c");
  ASSERT_TRUE(run.ScreenShows("Do you want abbort this session ?")) << run.Screen();
  run.Keys("y");
  EXPECT_EQ(run.ExitStatus(), 253);
  std::string log = inst.Read("TABULON.LOG");
  EXPECT_NE(log.find(" TBN3 Begin TABULON 3.10-DPMI (30.May 99)\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" TBN3 Running under DOS V6.22\r\n"), std::string::npos) << log;
  EXPECT_TRUE(std::regex_search(
      log, std::regex("\r\n! \\d\\d [A-Z][a-z][a-z] \\d\\d:\\d\\d:\\d\\d TBN3 User break\r\n"
                      "\\+ .{15} TBN3 End \\(Exitcode 253\\)\r\n\r\n$")))
      << log;
}

// A shorter text written over a longer one clears the rest of its row: the area file's name
// stands alone on the row that showed the (longer) configuration path. For both flavours; an
// EXECUTE command that waits keeps the screen in view.
TEST_F(ConsoleTmux, ShorterTextLeavesNoEndOfTheLongerOne) {
  for (const char* program : {"tabulon", "tabulon-dos"}) {
    Installation inst({program});
    inst.Write("SOME/LONGER/CONFIGURATION/FOLDER/TABULON.CFG",
               "LOGFILE TABULON.LOG\r\nMAXAREAFILE A.BBS\r\nEXECUTE ^./HOLD.SH\r\n"
               "FILELIST ALL.TXT ALL All files\r\nEND FILELIST\r\n");
    inst.Write("A.BBS", "AREA ONE\r\n  DOWNLOAD FILES\r\nEND AREA\r\n");
    inst.Write("FILES/FILES.BBS", "X.ZIP        A file\r\n");
    inst.Write("FILES/X.ZIP", "x");
    inst.Write("HOLD.SH", "sleep 3\n");
    fs::permissions(inst.dir() / "HOLD.SH", fs::perms::owner_all);
    TmuxRun run(std::string(program) + " -CSOME/LONGER/CONFIGURATION/FOLDER/TABULON.CFG",
                inst.dir());
    ASSERT_TRUE(run.ScreenShows("Operating System Shell")) << program << "\n" << run.Screen();
    const std::string screen = run.Screen();
    const std::size_t row = screen.find("Reading areafile: A.BBS");
    ASSERT_NE(row, std::string::npos) << program << "\n" << screen;
    EXPECT_EQ(screen.substr(row, screen.find('\n', row) - row), "Reading areafile: A.BBS")
        << program << "\n" << screen;
    EXPECT_EQ(run.ExitStatus(), 0) << program;
  }
}

}  // namespace
