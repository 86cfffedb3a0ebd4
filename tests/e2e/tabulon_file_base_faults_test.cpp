// Runs of the real tabulon program on small file bases that once went wrong: what the log says
// and what stays on the disk.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "e2e/e2e_util.h"

namespace {

const std::string kBaseConfig =
    "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\n"
    "FILELIST ALL.TXT ALL All files\r\nEND FILELIST\r\n";

std::string Area(const std::string& tag, const std::string& download) {
  return "AREA " + tag + "\r\n  DOWNLOAD " + download + "\r\n  DESC About " + tag +
         "\r\nEND AREA\r\n";
}

TEST(TabulonFileBaseFaults, NoProcessAreaIsOnlyLogged) {
  Installation inst;
  inst.Write("TABULON.CFG", kBaseConfig + "NOPROCESS AREA ONE\r\n");
  inst.Write("AREAS.BBS", Area("ONE", "ONE") + Area("TWO", "TWO"));
  inst.Write("ONE/FILES.BBS", "A.ZIP  first\r\n");
  inst.Write("ONE/A.ZIP", "a");
  inst.Write("TWO/FILES.BBS", "B.ZIP  second\r\n");
  inst.Write("TWO/B.ZIP", "b");
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  EXPECT_TRUE(Has(log, "No process ONE\\FILES.BBS")) << log;
  EXPECT_TRUE(Has(log, "\xC0\xC4" "Area ONE, About ONE")) << log;
  EXPECT_FALSE(Has(log, "Processing area ONE")) << log;
  EXPECT_TRUE(Has(log, "Processing area TWO")) << log;
}

// Lines of a FILES.BBS with TABs are entries; a line that is no entry, and an entry whose name
// is longer than 8.3 with its continuation line, are logged, not dropped.
TEST(TabulonFileBaseFaults, ListLinesDoNotVanish) {
  Installation inst;
  inst.Write("TABULON.CFG", kBaseConfig + "AUTOADDFILES AREA * *.*\r\n");
  inst.Write("AREAS.BBS", Area("ONE", "ONE"));
  const std::string long_entry =
      "longfilename_v2.zip  A long-named upload\r\n   with a second line\r\n";
  const std::string list =
      "A.ZIP\tfirst\r\n\tmore\r\nNote: here\r\n" + long_entry + "B.ZIP second\r\n";
  inst.Write("ONE/FILES.BBS", list);
  inst.Write("ONE/A.ZIP", "a");
  inst.Write("ONE/B.ZIP", "b");
  inst.Write("ONE/longfilename_v2.zip", "long");
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  EXPECT_FALSE(Has(log, "Add orphan file A.ZIP")) << log;
  EXPECT_TRUE(Has(log, "No entry (Note: here) in area ONE")) << log;
  EXPECT_TRUE(Has(log, "No entry (longfilename_v2.zip  A long-na) in area ONE")) << log;
  // The rewrite lays the entries out anew; the lines that are no entry stay where they stood,
  // as they were, and a second run keeps them there.
  const std::string rewritten =
      "A.ZIP        first\r\n                               more\r\nNote: here\r\n" +
      long_entry + "B.ZIP        second\r\n";
  EXPECT_EQ(inst.Read("ONE/FILES.BBS"), rewritten);
  r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(inst.Read("ONE/FILES.BBS"), rewritten);
}

// Paths are shown in one form: no second separator behind a DOWNLOAD that ends in '/', and
// the program's directory (a host path) in the DOS form.
TEST(TabulonFileBaseFaults, PathsAreShownInOneForm) {
  Installation inst({"tabulon", "kordex"});
  inst.Write("TABULON.CFG", kBaseConfig);
  inst.Write("AREAS.BBS", "AREA SLASH\r\n  DOWNLOAD FILES/SLASH/\r\nEND AREA\r\n");
  inst.Write("FILES/SLASH/FILES.BBS", "A.ZIP  first\r\n");
  inst.Write("FILES/SLASH/A.ZIP", "a");
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  EXPECT_TRUE(Has(log, "File FILES/SLASH/FILES.BBS")) << log;
  EXPECT_FALSE(Has(log, "/\\")) << log;

  // Kordex names the index it cannot put in place through the program's directory.
  std::filesystem::create_directories(inst.dir() / "TBNANNO.IDX");
  inst.Write("TABULON.CFG", "LOGFILE KORDEX.LOG\r\nMAXAREAFILE AREAS.BBS\r\n");
  r = inst.Run("kordex", {});
  EXPECT_EQ(r.exit_code, 53) << r.out << r.err;
  const std::string klog = inst.Read("KORDEX.LOG");
  std::string dos_dir = inst.dir().string() + "/";
  for (char& c : dos_dir) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  EXPECT_TRUE(Has(klog, "Can't rename file " + dos_dir + "TBNANNO.IDX\r\n")) << klog;
}

// A run never waits on a semaphore file it created itself.
TEST(TabulonFileBaseFaults, OwnSemaphoresCauseNoWait) {
  Installation inst({"tabulon", "kordex"});
  const std::string semaphores = "SEMAPHORE Y BOTH 12\r\nSEMAPHORE Y BOTH 12\r\n";
  inst.Write("TABULON.CFG", kBaseConfig + semaphores);
  inst.Write("AREAS.BBS", Area("ONE", "ONE"));
  inst.Write("ONE/FILES.BBS", "A.ZIP  first\r\n");
  for (const char* program : {"tabulon", "kordex"}) {
    RunResult r = inst.Run(program, {}, {}, 30);
    EXPECT_NE(r.exit_code, -1) << program << " waited on its own semaphore";
    EXPECT_FALSE(inst.Exists("Y")) << program;
  }
  EXPECT_FALSE(Has(inst.Read("TABULON.LOG"), "Idle state entered"));
}

// Names and texts from the file base reach the log without their control bytes.
TEST(TabulonFileBaseFaults, LogLinesCarryNoControlBytes) {
  Installation inst;
  inst.Write("TABULON.CFG", kBaseConfig + "AUTOADDFILES AREA * *.*\r\n");
  inst.Write("AREAS.BBS", "AREA ONE\r\n  DOWNLOAD ONE\r\n  DESC \x1B[5mBlink\x07\r\nEND AREA\r\n");
  inst.Write("ONE/FILES.BBS", "");
  inst.Write("ONE/A\x1B" "B.ZIP", "orphan");
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  EXPECT_TRUE(Has(log, "Desc ?[5mBlink\r\n")) << log;
  EXPECT_TRUE(Has(log, "(A?B.ZIP)")) << log;
  for (char c : log) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_FALSE((u < 0x20 && c != '\r' && c != '\n') || u == 0x7F) << "byte " << int(u);
  }
}

}  // namespace
