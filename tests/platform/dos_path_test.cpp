#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include "platform/dir_cache.h"
#include "test_util.h"

namespace {

// The temporary directory written as a program would: upper case with backslashes.
std::string DosForm(const TempDir& dir) {
  std::string s = UpperAscii(dir.str());
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s + "\\";
}

}  // namespace

TEST(DosPath, ParsesSeparatorsDrivesAndDoubles) {
  struct Case {
    const char* text;
    bool absolute;
    std::vector<std::string> parts;
  } cases[] = {
      {"C:\\BBS\\FILES\\", true, {"BBS", "FILES"}},
      {"c:FOO", true, {"FOO"}},
      {"/SRV/BBS/\\AREA", true, {"SRV", "BBS", "AREA"}},
      {"AREA\\\\SUB//F.ZIP", false, {"AREA", "SUB", "F.ZIP"}},
      {"\\", true, {}},
      {"", false, {}},
      {"1:X", false, {"1:X"}},
  };
  for (const Case& c : cases) {
    DosPathParts p = ParseDosPath(c.text);
    EXPECT_EQ(p.absolute, c.absolute) << c.text;
    EXPECT_EQ(p.components, c.parts) << c.text;
  }
  EXPECT_EQ(HostPathOf("C:\\"), "/");
  EXPECT_EQ(HostPathOf("C:"), "/");
}

TEST(DosPath, ExactSpellingWinsThenFirstInByteOrder) {
  TempDir dir;
  WriteFileBytes(dir.path() / "files.bbs", "lower");
  WriteFileBytes(dir.path() / "Files.Bbs", "mixed");
  WriteFileBytes(dir.path() / "FILES.BBS", "upper");
  EXPECT_EQ(HostPathOf("FILES.BBS"), "FILES.BBS");
  EXPECT_EQ(HostPathOf("files.bbs"), "files.bbs");
  EXPECT_EQ(HostPathOf("Files.Bbs"), "Files.Bbs");
  EXPECT_EQ(HostPathOf("fILES.bBS"), "FILES.BBS");  // no exact entry: first in byte order
  std::filesystem::remove("FILES.BBS");
  InvalidateDirCache();
  EXPECT_EQ(HostPathOf("FILES.BBS"), "Files.Bbs");
}

TEST(DosPath, ResolvesEveryLevelWithoutRegardToCase) {
  TempDir dir;
  WriteFileBytes(dir.path() / "Files" / "area1" / "Sub" / "Readme.Txt", "x");
  ResolvedPath r = ResolveDosPath(DosForm(dir) + "FILES\\AREA1\\SUB\\README.TXT");
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.host, dir.str() + "/Files/area1/Sub/Readme.Txt");
  EXPECT_EQ(r.leaf, "Readme.Txt");
  EXPECT_EQ(HostPathOf("files/AREA1\\sub\\readme.txt"), "Files/area1/Sub/Readme.Txt");

  // A missing last component keeps the program's spelling in the found directory.
  r = ResolveDosPath("FILES\\AREA1\\NEW.ZIP");
  EXPECT_FALSE(r.exists);
  EXPECT_FALSE(r.dir_missing);
  EXPECT_EQ(r.host, "Files/area1/NEW.ZIP");

  // A missing directory in front of it is told apart.
  r = ResolveDosPath("FILES\\NOPE\\NEW.ZIP");
  EXPECT_FALSE(r.exists);
  EXPECT_TRUE(r.dir_missing);
  r = ResolveDosPath("FILES\\AREA1\\SUB\\README.TXT\\X");  // a file used as a directory
  EXPECT_TRUE(r.dir_missing);

  // Directories spelled as on the disk: only the last component is looked up.
  const struct {
    const char* text;
    const char* host;
    const char* host_dir;
    bool exists, dir_missing;
  } exact_dirs[] = {
      {"Files/area1/Sub/README.TXT", "Files/area1/Sub/Readme.Txt", "Files/area1/Sub", true, false},
      {"Files/area1/NEW.ZIP", "Files/area1/NEW.ZIP", "Files/area1", false, false},
      {"Files/area1/Sub/Readme.Txt/X", "Files/area1/Sub/Readme.Txt/X", "Files/area1/Sub/Readme.Txt",
       false, true},
  };
  for (const auto& c : exact_dirs) {
    r = ResolveDosPath(c.text);
    EXPECT_EQ(r.host, c.host) << c.text;
    EXPECT_EQ(r.host_dir, c.host_dir) << c.text;
    EXPECT_EQ(r.exists, c.exists) << c.text;
    EXPECT_EQ(r.dir_missing, c.dir_missing) << c.text;
  }
}

TEST(DosPath, KnownDirectoryResolvesAsSpelledAndTextsTakeTheDosForm) {
  TempDir dir;
  WriteFileBytes(dir.path() / "Inst" / "TABULON.CFG", "other");
  WriteFileBytes(dir.path() / "inst" / "TABULON.CFG", "ours");
  WriteFileBytes(dir.path() / "inst" / "Sub" / "A.ZIP", "a");
  const std::string home = DosFormOfHostPath(dir.str() + "/inst/");
  EXPECT_EQ(home, DosForm(dir) + "INST\\");
  struct Case {
    std::string text;
    std::string host;  // below the temporary directory
  };
  const std::vector<Case> cases = {
      {home + "TABULON.CFG", "/inst/TABULON.CFG"},
      {home + "SUB\\A.ZIP", "/inst/Sub/A.ZIP"},
      {home + "NEW.TXT", "/inst/NEW.TXT"},
      {home, "/inst"},
      {DosForm(dir) + "INST2\\X", "/INST2/X"},  // only whole components count
  };
  // Without the known directory the upper-case text takes the first variant in byte order.
  EXPECT_EQ(HostPathOf(home + "TABULON.CFG"), dir.str() + "/Inst/TABULON.CFG");
  SetKnownDirectory(home, dir.str() + "/inst/");
  for (const Case& c : cases) EXPECT_EQ(HostPathOf(c.text), dir.str() + c.host) << c.text;
  SetKnownDirectory("", "");
  EXPECT_EQ(HostPathOf(home + "TABULON.CFG"), dir.str() + "/Inst/TABULON.CFG");
}

TEST(DirCache, OneScanForALargeDirectoryAndOwnChangesKeptInStep) {
  TempDir dir;
  for (int i = 0; i < 200; ++i) WriteFileBytes(dir.path() / ("f" + std::to_string(i) + ".zip"), "");
  usleep(40'000);  // out of the clock tick of the last change, so the scan can be trusted
  InvalidateDirCache();
  long before = DirScanCount();
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(HostPathOf("F" + std::to_string(i) + ".ZIP"), "f" + std::to_string(i) + ".zip");
  }
  EXPECT_EQ(DirScanCount() - before, 1);

  auto listing = GetDirListing(".");
  ASSERT_TRUE(listing);
  WriteFileBytes(dir.path() / "late.txt", "");  // a change behind the cache's back is noticed
  usleep(40'000);
  EXPECT_EQ(HostPathOf("LATE.TXT"), "late.txt");
  EXPECT_EQ(listing->entries.size(), 200u);  // a listing in use is never changed under it

  before = DirScanCount();
  const DirChange change = BeginDirChange(".");
  ASSERT_EQ(rename("late.txt", "Late2.txt"), 0);
  NoteEntryRemoved(change, "late.txt");
  NoteEntryAdded(change, "Late2.txt");
  EXPECT_EQ(HostPathOf("LATE2.TXT"), "Late2.txt");
  EXPECT_EQ(DirScanCount() - before, 0);
}
