// Tabulon starting the archivers of its configuration: the date reset of archives dated in
// the future, with the real zip and with a recording tool in the place of an archiver.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archive_test_util.h"
#include "e2e/e2e_util.h"

namespace {

namespace fs = std::filesystem;

const std::string kList = "FILELIST ALL.TXT ALL All files\r\nEND FILELIST\r\n";
const std::string kArea = "AREA FUTURE\r\n  DOWNLOAD FILES\r\nEND AREA\r\n";

void SetFuture(const fs::path& file, int days) {
  fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::hours(24 * days));
}

std::string DateOf(const fs::path& file) {
  struct stat st {};
  stat(file.c_str(), &st);
  const std::time_t t = st.st_mtime;
  char text[16];
  std::strftime(text, sizeof text, "%d.%m.%Y", std::gmtime(&t));
  return text;
}

TEST(ArchiverRun, ResetBadFileDateThroughZipAndTheSystemDate) {
  Installation inst({"tabulon"});
  inst.Write("TABULON.CFG", "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\nRESETBADFILEDATE\r\n"
                            "ARCHIVER ZIP\r\n  IDENT 0,504B0304\r\n  RESDATE zip -o -q %A\r\n"
                            "END ARCHIVER\r\n" + kList);
  inst.Write("AREAS.BBS", kArea);
  inst.Write("FILES/FILES.BBS", "DEMO.ZIP     A zip archive\r\nNOTE.TXT     A text\r\n");
  inst.Write("work/FILE_ID.DIZ", "inside\r\n");
  ASSERT_TRUE(RunTool("cd " + (inst.dir() / "work").string() +
                      " && TZ=UTC touch -d '2001-02-03 04:05:06' FILE_ID.DIZ && TZ=UTC zip -q -X " +
                      (inst.dir() / "FILES" / "DEMO.ZIP").string() + " FILE_ID.DIZ"))
      << "zip is needed";
  inst.Write("FILES/NOTE.TXT", "text");
  SetFuture(inst.dir() / "FILES" / "DEMO.ZIP", 3);
  SetFuture(inst.dir() / "FILES" / "NOTE.TXT", 3);
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  EXPECT_NE(log.find("Set to archive date: 03.02.2001"), std::string::npos) << log;
  EXPECT_EQ(DateOf(inst.dir() / "FILES" / "DEMO.ZIP"), "03.02.2001");
  const std::string today = DateOf(inst.dir() / "TABULON.LOG");
  EXPECT_NE(log.find("Set to system date " + today), std::string::npos) << log;
  EXPECT_EQ(DateOf(inst.dir() / "FILES" / "NOTE.TXT"), today);
  // The shell ran zip with the archive as its one argument.
  EXPECT_NE(log.find("Shell /bin/sh -c ZIP -o -q FILES\\DEMO.ZIP"), std::string::npos) << log;
}

TEST(ArchiverRun, DebugModeResetsNothing) {
  Installation inst({"tabulon"});
  inst.Write("TABULON.CFG", "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\nRESETBADFILEDATE\r\n"
                            "ARCHIVER ANY\r\n  IDENT 0,41\r\n  RESDATE *./rec %A\r\nEND ARCHIVER\r\n" +
                                kList);
  inst.Write("AREAS.BBS", kArea);
  inst.Write("FILES/FILES.BBS", "A.ARC  An archive\r\nB.TXT  Not an archive\r\n");
  inst.Write("FILES/A.ARC", "A");
  inst.Write("FILES/B.TXT", "B");
  inst.Write("rec", "#!/bin/sh\ntouch RAN\n");
  fs::permissions(inst.dir() / "rec", fs::perms::owner_all);
  SetFuture(inst.dir() / "FILES" / "A.ARC", 3);
  SetFuture(inst.dir() / "FILES" / "B.TXT", 3);
  const auto before_a = fs::last_write_time(inst.dir() / "FILES" / "A.ARC");
  const auto before_b = fs::last_write_time(inst.dir() / "FILES" / "B.TXT");
  RunResult r = inst.Run("tabulon", {"-T"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  EXPECT_FALSE(inst.Exists("RAN"));
  EXPECT_EQ(fs::last_write_time(inst.dir() / "FILES" / "A.ARC"), before_a);
  EXPECT_EQ(fs::last_write_time(inst.dir() / "FILES" / "B.TXT"), before_b);
  EXPECT_NE(log.find("Debug mode: date not reset, would run RESDATE"), std::string::npos) << log;
  EXPECT_NE(log.find("Debug mode: date not reset, would set to system date"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("Set to "), std::string::npos) << log;
}

// A date reset may write the archive anew, but not past the archive's size and the import's
// file limit: a tool that does is ended, the failure logged, the file gets the system date,
// and the next archive is reset as usual.
TEST(ArchiverRun, ADateResetPastItsFileLimitIsEndedAndTheRunGoesOn) {
  Installation inst({"tabulon"});
  inst.Write("TABULON.CFG", "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\nRESETBADFILEDATE\r\n"
                            "ARCHIVER ANY\r\n  IDENT 0,41\r\n  RESDATE ./rec %A\r\nEND ARCHIVER\r\n" +
                                kList);
  inst.Write("AREAS.BBS", kArea);
  inst.Write("FILES/FILES.BBS", "BIG.ARC  Grows\r\nOK.ARC   Resets\r\n");
  inst.Write("FILES/BIG.ARC", std::string(1000, 'A'));
  inst.Write("FILES/OK.ARC", "A");
  inst.Write("rec", "#!/bin/sh\ncase \"$1\" in\n  *BIG.ARC) head -c 5000000 /dev/zero > JUNK ;;\n"
                    "  *) TZ=UTC touch -d '2001-02-03 04:05:06' \"$1\" ;;\nesac\n");
  fs::permissions(inst.dir() / "rec", fs::perms::owner_all);
  SetFuture(inst.dir() / "FILES" / "BIG.ARC", 3);
  SetFuture(inst.dir() / "FILES" / "OK.ARC", 3);
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  const std::size_t failed =
      log.find(" TBN3 Reset archive date failed: the archiver wrote a file past 4097 KB\r\n");
  ASSERT_NE(failed, std::string::npos) << log;
  EXPECT_NE(log.find("Set to system date ", failed), std::string::npos) << log;
  EXPECT_NE(log.find("Set to archive date: 03.02.2001"), std::string::npos) << log;
  EXPECT_EQ(fs::file_size(inst.dir() / "JUNK"), (4u << 20) + 1000);  // the limit, no more
}

// Names that the directory scan and the list parser let through: whether RESDATE runs the
// archiver directly or through the shell, each call gets exactly one argument, the file's own
// path, and no command hidden in a name ever runs.
TEST(ArchiverRun, OutsideNamesRunNothing) {
  const std::vector<std::string> names = {"`ID`.ZIP", "$(ID).ZIP", "A&B.ZIP", "%F.ZIP",
                                          "^A.ZIP",   "A'B.ZIP"};
  for (const char* resdate : {"*REC %A", "./rec %A"}) {
    Installation inst({"tabulon"});
    inst.Write("TABULON.CFG", std::string("LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\n"
                                          "RESETBADFILEDATE\r\nARCHIVER PK\r\n  IDENT 0,504B\r\n"
                                          "  RESDATE ") +
                                  resdate + "\r\nEND ARCHIVER\r\n" + kList);
    inst.Write("AREAS.BBS", kArea);
    std::string list;
    for (const std::string& name : names) {
      inst.Write("FILES/" + name, "PK archive");
      SetFuture(inst.dir() / "FILES" / name, 3);
      list += name + " An archive\r\n";
    }
    inst.Write("FILES/FILES.BBS", list);
    // The recorder stands for the archiver; ID and B.ZIP would leave the marker if a name ran.
    inst.Write("rec", "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$@\"; } >> \"$PWD/CALLS\"\n");
    for (const char* tool : {"ID", "B.ZIP"})
      inst.Write(std::string("bin/") + tool, "#!/bin/sh\ntouch \"$HOME/INJECTED\"\n");
    for (const char* tool : {"rec", "bin/ID", "bin/B.ZIP"})
      fs::permissions(inst.dir() / tool, fs::perms::owner_all);
    RunResult r = inst.Run("tabulon", {}, {"PATH=" + (inst.dir() / "bin").string() + ":/usr/bin:/bin"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_FALSE(inst.Exists("INJECTED")) << resdate;
    EXPECT_FALSE(inst.Exists("FILES/INJECTED")) << resdate;
    std::istringstream calls(inst.Read("CALLS"));
    std::vector<std::string> seen;
    for (std::string count, arg; std::getline(calls, count) && std::getline(calls, arg);) {
      EXPECT_EQ(count, "1") << resdate << " " << arg;
      seen.push_back(fs::path(arg).filename().string());
      EXPECT_EQ(fs::path(arg).parent_path(), inst.dir() / "FILES") << arg;
    }
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, expected) << resdate << "\n" << inst.Read("TABULON.LOG");
  }
}

}  // namespace

// The next area's directory is read while an area is worked on. A file of that directory whose
// date an area resets (here through a FILES.BBS line that names it below the download
// directory) is seen by the next area with its new date, not with the date read ahead.
TEST(ArchiverRun, ADateResetInTheNextAreasDirectoryIsSeenThere) {
  Installation inst({"tabulon"});
  inst.Write("TABULON.CFG", "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\nRESETBADFILEDATE\r\n"
                            + kList);
  inst.Write("AREAS.BBS", "AREA FIRST\r\n  DOWNLOAD FILES\r\nEND AREA\r\n"
                          "AREA SECOND\r\n  DOWNLOAD FILES\\SUB\r\nEND AREA\r\n");
  inst.Write("FILES/FILES.BBS", "SUB\\NOTE.TXT  Named with its path\r\n");
  inst.Write("FILES/SUB/FILES.BBS", "NOTE.TXT  Listed here\r\n");
  inst.Write("FILES/SUB/NOTE.TXT", "text");
  SetFuture(inst.dir() / "FILES" / "SUB" / "NOTE.TXT", 3);
  // Out of the clock tick of the last change, so that what is read ahead can be used.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  const std::size_t reset = log.find("Bad filedate (NOTE.TXT");
  ASSERT_NE(reset, std::string::npos) << log;
  EXPECT_NE(log.find(") in Area FIRST", reset), std::string::npos) << log;
  // The second area may find the new date after the run's start (a second later), never the
  // old one.
  const std::string old_date = log.substr(reset, log.find(')', reset) - reset);
  EXPECT_EQ(log.find(old_date, reset + 1), std::string::npos) << log;
  EXPECT_EQ(DateOf(inst.dir() / "FILES" / "SUB" / "NOTE.TXT"), DateOf(inst.dir() / "TABULON.LOG"));
}
