#include "interchange/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/break_question.h"
#include "foundation/idle_time.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"
#include "foundation/text_search.h"
#include "support/fresh_context.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder with the log captured, a clean PATH and a program that writes each of
// its arguments on a line of args.txt (and its open descriptors into fds.txt).
class RunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg_.program_place = {dir_.str() + "/", ""};
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/usr/bin:/bin", 1);
    unsetenv("COMSPEC");
    setenv("RECORD_DIR", dir_.str().c_str(), 1);
    Script("argtool",
           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$RECORD_DIR/args.txt\"\n"
           "pwd > \"$RECORD_DIR/pwd.txt\"\n"
           "ls /proc/$$/fd > \"$RECORD_DIR/fds.txt\"\n"
           "exit ${EXIT_WITH:-0}\n");
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    unsetenv("EXIT_WITH");
  }
  void Script(const std::string& rel, const std::string& body) {
    WriteFileBytes(dir_.path() / rel, "#!/bin/sh\n" + body);
    fs::permissions(dir_.path() / rel, fs::perms::owner_all | fs::perms::group_read);
  }
  std::vector<std::string> Args() {
    std::vector<std::string> lines;
    std::istringstream in(ReadFileBytes(dir_.path() / "args.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  int RunCommand(std::string command, const std::string& title = kNoTitle) {
    return RunExternalProgram(cfg_, idle_, command, 0, title);
  }
  TempDir dir_;
  std::string saved_path_;
  Settings cfg_;  // the run's: the program's directory is the test's folder
  IdleTime idle_;  // the semaphore waits before each child
};

using RunExternal = RunFixture;

TEST_F(RunExternal, DirectRunFoundInTheCurrentDirectoryThenAlongPath) {
  std::string command = "*argtool one two";
  EXPECT_EQ(RunExternalProgram(cfg_, idle_, command, 0, kNoTitle), 0);
  EXPECT_EQ(command, "argtool one two");  // the marker is gone from the caller's text
  EXPECT_EQ(Args(), (std::vector<std::string>{"one", "two"}));

  fs::create_directory(dir_.path() / "bin");
  Script("bin/pathtool", "printf '%s\\n' \"$@\" > \"$RECORD_DIR/args.txt\"\n");
  setenv("PATH", (dir_.str() + "/bin:/usr/bin:/bin").c_str(), 1);
  EXPECT_EQ(RunCommand("*pathtool x"), 0);
  EXPECT_EQ(Args(), (std::vector<std::string>{"x"}));
  std::string dos_bin = UpperCaseStr(dir_.str() + "/bin/");
  std::replace(dos_bin.begin(), dos_bin.end(), '/', '\\');
  EXPECT_EQ(CapturedLog(), (std::vector<std::string>{"@ Call ARGTOOL one two", "@ Child-Rc = 0/0",
                                                     "@ Call " + dos_bin + "PATHTOOL x",
                                                     "@ Child-Rc = 0/0"}));
}

TEST_F(RunExternal, ExitCodesSignalsAndMissingPrograms) {
  WriteFileBytes(dir_.path() / "plain.txt", "not a program");  // found, but cannot be started
  struct Case {
    const char* command;
    int result;
    std::vector<std::string> log;
  } cases[] = {
      {"*argtool", 0, {"@ Call ARGTOOL ", "@ Child-Rc = 0/0"}},
      {"exit 5", 5, {"@ Shell /bin/sh -c EXIT 5", "@ OS-Rc = 0  Child-Rc = 0/5"}},
      {"kill -TERM $$", -1, {"@ Shell /bin/sh -c KILL -TERM $$", "@ OS-Rc = 0  Child-Rc = 3/15"}},
      {"kill -SEGV $$", -1, {"@ Shell /bin/sh -c KILL -SEGV $$", "@ OS-Rc = 0  Child-Rc = 2/11"}},
      {"*nosuch arg", -1, {"! Error while Execute", "= Can't find NOSUCH"}},
      {"*plain.txt", -1, {"@ Call PLAIN.TXT ", "@ OS-Rc = 5  Child-Rc = 0/0"}},
      {"*&NODIR\\argtool", -1, {"! Error while Execute", "= Can't change to path NODIR"}},
  };
  for (const Case& c : cases) {
    CapturedLog().clear();
    EXPECT_EQ(RunCommand(c.command), c.result) << c.command;
    EXPECT_EQ(CapturedLog(), c.log) << c.command;
  }
  setenv("EXIT_WITH", "7", 1);
  CapturedLog().clear();
  EXPECT_EQ(RunCommand("*argtool"), 7);
  EXPECT_EQ(CapturedLog().back(), "@ Child-Rc = 0/7");
  // A shell that cannot be started: the start's error is logged.
  setenv("COMSPEC", (dir_.str() + "/no-shell").c_str(), 1);
  CapturedLog().clear();
  EXPECT_EQ(RunCommand("true"), -1);
  EXPECT_EQ(CapturedLog().back(), "@ OS-Rc = 2  Child-Rc = 0/0");
  unsetenv("COMSPEC");
}

TEST_F(RunExternal, AmpersandRunsFromTheProgramsDirectoryAndComesBack) {
  fs::create_directory(dir_.path() / "Tools");
  Script("Tools/runme", "pwd > \"$RECORD_DIR/pwd.txt\"\n");
  const std::string before = fs::current_path().string();
  for (const char* command : {"*&TOOLS\\RUNME", "&TOOLS\\RUNME"}) {
    fs::remove(dir_.path() / "pwd.txt");
    EXPECT_EQ(RunCommand(command), 0) << command;
    EXPECT_EQ(ReadFileBytes(dir_.path() / "pwd.txt"), (dir_.path() / "Tools").string() + "\n")
        << command;
    EXPECT_EQ(fs::current_path().string(), before);
  }
}

TEST_F(RunExternal, ChildSeesNoneOfOurDescriptors) {
  // One opened the usual way (close-on-exec) and one without the flag: neither reaches it.
  const int ours = open((dir_.path() / "args.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const int leaky = open((dir_.path() / "other.txt").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(ours, 3);
  ASSERT_GE(leaky, 3);
  for (const char* command : {"*argtool", "./argtool"}) {
    EXPECT_EQ(RunCommand(command), 0);
    std::istringstream in(ReadFileBytes(dir_.path() / "fds.txt"));
    std::vector<int> fds;
    for (int fd; in >> fd;) fds.push_back(fd);
    EXPECT_FALSE(fds.empty());
    EXPECT_EQ(std::count(fds.begin(), fds.end(), ours), 0) << command;
    EXPECT_EQ(std::count(fds.begin(), fds.end(), leaky), 0) << command;
  }
  close(ours);
  close(leaky);
}

// Names that the directory scan and the list parser let through, as archives of a template:
// whatever the run, the archiver gets exactly one argument, the file's own path, and nothing
// else runs.
TEST_F(RunExternal, OutsideNamesNeverChangeTheCommand) {
  const char* names[] = {"`ID`.ZIP", "$(ID).ZIP", "A&B.ZIP", "%F.ZIP", "^A.ZIP", "A'B.ZIP",
                         "[X]A.ZIP", "A\".ZIP", "A;B.ZIP"};
  const char* templates[] = {"*argtool -o %A", "./argtool -o %A", "./argtool -o \"%a\"",
                             "./argtool -o '%A'", "./argtool \"-o\" \\%A"};
  fs::create_directory(dir_.path() / "DL");
  for (const char* name : names) {
    WriteFileBytes(dir_.path() / "DL" / name, "x");
    for (const char* templ : templates) {
      fs::remove(dir_.path() / "args.txt");
      std::string command = std::string("^") + templ;
      TemplateValues values;
      values.fill_archive = true;
      values.archive = std::string("DL\\") + name;
      EXPECT_EQ(RunExternalProgram(cfg_, idle_, command, 0, "Reset archive date", values), 0)
          << name << " " << templ;
      EXPECT_EQ(Args(), (std::vector<std::string>{"-o", (dir_.path() / "DL" / name).string()}))
          << name << " " << templ;
    }
  }
  // Nothing but the files themselves and the records of the tool.
  EXPECT_FALSE(fs::exists(dir_.path() / "ID"));
  EXPECT_FALSE(fs::exists(dir_.path() / "B.ZIP"));
}

TEST_F(RunExternal, ArchiverTemplatesFillEachPlaceholderOnce) {
  WriteFileBytes(dir_.path() / "Packs" / "Demo.Zip", "x");
  std::string home = dir_.str() + "/";
  cfg_.program_place = {UpperCaseStr(home), home};
  EXPECT_EQ(RunArchiverCommand(cfg_, idle_, "*argtool x %a %f %P %A %Fy", "Importing ", "PACKS\\DEMO.ZIP",
                               "FILE_ID.DIZ"),
            0);
  EXPECT_EQ(Args(), (std::vector<std::string>{"x", (dir_.path() / "Packs" / "Demo.Zip").string(),
                                              "FILE_ID.DIZ", home, "%A", "%Fy"}));
  // The log shows the program's own texts.
  EXPECT_EQ(CapturedLog()[0],
            "@ Call ARGTOOL x PACKS\\DEMO.ZIP FILE_ID.DIZ " + UpperCaseStr(home) + " %A %Fy");
  // Through the shell the same values arrive; a %F that names a file on disk goes as its path.
  WriteFileBytes(dir_.path() / "LIST.TXT", "x");
  EXPECT_EQ(RunArchiverCommand(cfg_, idle_, "./argtool -a %A %F", kNoTitle, "PACKS\\DEMO.ZIP", "list.txt",
                               true),
            0);
  EXPECT_EQ(Args(), (std::vector<std::string>{"-a", (dir_.path() / "Packs" / "Demo.Zip").string(),
                                              (dir_.path() / "LIST.TXT").string()}));
  // Inside a quoted word a directory with blanks stays whole, in either kind of quotes.
  cfg_.program_place = {dir_.str() + "/with blank  dir/", ""};
  fs::create_directories(dir_.path() / "with blank  dir");
  EXPECT_EQ(RunArchiverCommand(cfg_, idle_, "./argtool \"-d%P\" '-e%Px' %A %F", kNoTitle,
                               "PACKS\\DEMO.ZIP", "F"),
            0);
  EXPECT_EQ(Args(), (std::vector<std::string>{"-d" + dir_.str() + "/with blank  dir/",
                                              "-e%Px",
                                              (dir_.path() / "Packs" / "Demo.Zip").string(),
                                              "F"}));
  TemplateValues archive_only;
  archive_only.fill_archive = true;
  archive_only.archive = "X.ZIP";
  EXPECT_EQ(FillTemplateForDisplay("zip -o %a %a %F", archive_only), "zip -o X.ZIP %a %F");
}

// A bounded child is ended when its time is up (asked first, killed after a grace) or when it
// writes past its file limit, together with every process it started; the caller learns why.
TEST_F(RunExternal, BoundedChildrenAreEndedWithTheirWholeGroup) {
  // Children that must hit the time limit get 200 ms; the others get 20 s, so that a slow start
  // on a loaded machine never turns a file-limit or signal case into a timeout.
  const struct {
    const char* command;
    int limit_ms;
    int code;
    const char* why;
  } cases[] = {
      {"./spawn", 200, -1, "ran longer than 200 ms"},
      {"trap '' TERM; sleep 30", 200, -1, "ran longer than 200 ms"},
      {"head -c 100000 /dev/zero > BIG", 20000, 153, "wrote a file past 16 KB"},
      {"*writer", 20000, -1, "wrote a file past 16 KB"},
      {"kill -TERM $$", 20000, -1, "was ended by signal 15"},
      {"sh -c 'kill -TERM $$'", 20000, 143, "was ended by signal 15"},
      {"exit 3", 20000, 3, ""},
  };
  Script("spawn", "(sleep 0.5; touch LATE) &\nsleep 30\n");
  Script("writer", "exec head -c 100000 /dev/zero > BIG2\n");
  for (const auto& c : cases) {
    std::string command = std::string("^") + c.command;  // the shell's notes go nowhere
    const auto start = std::chrono::steady_clock::now();
    const ProgramEnd end =
        RunBoundedProgram(cfg_, idle_, command, 0, kNoTitle, {}, ChildBounds{16384, c.limit_ms});
    if (c.limit_ms == 200) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.command;
    }
    EXPECT_EQ(end.code, c.code) << c.command;
    EXPECT_EQ(end.cut_short, c.why) << c.command;
  }
  EXPECT_EQ(fs::file_size(dir_.path() / "BIG"), 16384u);
  EXPECT_EQ(fs::file_size(dir_.path() / "BIG2"), 16384u);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_FALSE(fs::exists(dir_.path() / "LATE"));  // the child's own child was ended too
}

// A break (Ctrl-C, a request to end) while a child runs is kept for after it: the child
// finishes, and the next check asks (headless: ends the run).
TEST_F(RunExternal, ABreakDuringAChildIsAskedAfterIt) {
  InstallBreakHandling();
  SetBreakQuestionEnabled(true);
  for (const ChildBounds& bounds : {ChildBounds{}, kExtractBounds}) {
    fs::remove(dir_.path() / "DONE");
    std::string command = "kill -INT $PPID; sleep 0.2; touch DONE";
    const ProgramEnd end = RunBoundedProgram(cfg_, idle_, command, 0, kNoTitle, {}, bounds);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(end.cut_short, "");
    EXPECT_TRUE(fs::exists(dir_.path() / "DONE"));
    EXPECT_TRUE(BreakPending());
    int code = -1;
    try {
      CheckBreak();
    } catch (const RunHalt& halt) {
      code = halt.code;
    }
    EXPECT_EQ(code, 253);
  }
}

}  // namespace
