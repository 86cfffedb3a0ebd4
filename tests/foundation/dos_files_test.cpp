#include "foundation/dos_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <functional>

#include "platform/atomic_replace.h"
#include "platform/commit_queue.h"
#include "platform/dir_cache.h"
#include "platform/dir_read_ahead.h"
#include "platform/dos_errors.h"
#include "platform/host_named_files.h"
#include "platform/stamps.h"
#include "platform/working_dir.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

std::string DosForm(const fs::path& p) {
  std::string s = UpperAscii(p.string());
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

std::vector<std::string> SearchAll(std::string_view mask, uint16_t attr) {
  std::vector<std::string> names;
  FileSearchRec s;
  for (int r = StartFileSearch(s, mask, attr); r == 0; r = ContinueFileSearch(s)) {
    names.push_back(s.name);
  }
  EndFileSearch(s);
  return names;
}

// Limits the size of the files this process writes while it lives; a write past the limit fails
// with an error instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }
  int set() const { return set_; }  // what setrlimit returned

 private:
  void (*old_handler_)(int);
  rlimit saved_{};
  int set_ = -1;
};

}  // namespace

TEST(Files, OpenErrorsFollowTheDosCodes) {
  TempDir dir;
  fs::create_directory("Sub");
  DosFile f;
  EXPECT_EQ(OpenExistingFile(f, "NOFILE.TXT", kModeRead), -2);
  EXPECT_EQ(OpenExistingFile(f, "NODIR\\NOFILE.TXT", kModeRead), -3);
  EXPECT_EQ(OpenExistingFile(f, "SUB", kModeRead), -5);  // a directory is no file
  EXPECT_EQ(DeleteAndCreateFile(f, "SUB", kModeWrite), -5);
  EXPECT_EQ(OpenExistingFile(f, "SUB\\X", 0x47), -12);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(CloseFileChecked(f), -6);
}

// The same calls with direct and with gathered writes: a gathered file looks the same to every
// routine (size, position, reads, seeks) before its bytes are handed over.
class FilesBothWays : public ::testing::TestWithParam<bool> {};

TEST_P(FilesBothWays, BlockIoSeeksAndLines) {
  TempDir dir;
  DosFile f;
  ASSERT_EQ(DeleteAndCreateFile(f, "DATA.BIN", kModeReadWrite), 0);
  if (GetParam()) BufferFileWrites(f);
  EXPECT_EQ(WriteFileLine(f, std::string(254, 'a')), 255);  // 253 characters and CR LF
  EXPECT_EQ(WriteFileLine(f, std::string(255, 'b')), 255);
  EXPECT_EQ(WriteFileLine(f, "end"), 5);
  EXPECT_EQ(GetOpenFileSize(f), 515u);
  EXPECT_EQ(SeekFileFrom(f, 0, kSeekBackFromEnd), 0);
  EXPECT_EQ(GetFilePosition(f), 515u);
  char buf[8];
  EXPECT_EQ(ReadFileBlock(f, buf, sizeof buf), 0);  // at the end: 0, not an error
  EXPECT_EQ(SeekFileFrom(f, 5, kSeekBackFromEnd), 0);
  EXPECT_EQ(ReadFileBlock(f, buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), "end\r\n");
  uint64_t var = 0;
  EXPECT_EQ(ReadFileBlockAt(f, buf, var, 253, 2), 2);
  EXPECT_EQ(var, 253u);
  EXPECT_EQ(std::string(buf, 2), "\r\n");
  EXPECT_EQ(SeekFileFrom(f, -3, kSeekFromCurrent), 0);
  EXPECT_EQ(GetFilePosition(f), 252u);
  EXPECT_EQ(CloseFileChecked(f), 0);
  std::string bytes = ReadFileBytes("DATA.BIN");
  EXPECT_EQ(bytes.substr(0, 255), std::string(253, 'a') + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(DirectAndGathered, FilesBothWays, ::testing::Bool());

TEST(Files, GatheredWritesReachTheFileInBlocksAndAtEveryHandOver) {
  TempDir dir;
  DosFile f;
  ASSERT_EQ(DeleteAndCreateFile(f, "LIST.TXT", kModeReadWrite), 0);
  BufferFileWrites(f);
  EXPECT_EQ(WriteFileLine(f, "first"), 7);
  EXPECT_EQ(fs::file_size("LIST.TXT"), 0u);  // still gathered
  EXPECT_EQ(GetOpenFileSize(f), 7u);
  EXPECT_EQ(FlushFileToDisk(f), 0);
  EXPECT_EQ(ReadFileBytes("LIST.TXT"), "first\r\n");
  const std::string block(1000, 'x');
  for (std::size_t n = 0; n * block.size() < kFileWriteBlock; ++n)
    ASSERT_EQ(WriteFileBlock(f, block.data(), 1000), 1000);
  EXPECT_GE(fs::file_size("LIST.TXT"), kFileWriteBlock);  // a whole block went on its own
  ASSERT_EQ(WriteFileLine(f, "last"), 6);
  const uint64_t size = GetOpenFileSize(f);
  // Parked and reopened for appending, as a list part is: nothing lost, gathering kept.
  ASSERT_EQ(CloseFileChecked(f), 0);
  EXPECT_EQ(fs::file_size("LIST.TXT"), size);
  ASSERT_EQ(OpenExistingFile(f, "LIST.TXT", kModeReadWrite), 0);
  ASSERT_EQ(SeekFileFrom(f, 0, kSeekBackFromEnd), 0);
  ASSERT_EQ(WriteFileLine(f, "again"), 7);
  EXPECT_EQ(fs::file_size("LIST.TXT"), size);
  { DosFile moved = std::move(f); }  // dropped unclosed: the bytes still reach the file
  EXPECT_EQ(fs::file_size("LIST.TXT"), size + 7);
}

// A write that fails after it was gathered is reported: by the write that hands the block over,
// and by the close, also when only a size query handed it over.
TEST(Files, GatheredWriteFailuresAreNeverLost) {
  TempDir dir;
  const FileSizeLimit limit(4096);
  ASSERT_EQ(limit.set(), 0);
  const std::string block(1000, 'x');

  DosFile by_write;
  ASSERT_EQ(DeleteAndCreateFile(by_write, "A.TXT", kModeReadWrite), 0);
  BufferFileWrites(by_write);
  int last = 0;
  for (std::size_t n = 0; n * block.size() < kFileWriteBlock && last >= 0; ++n)
    last = WriteFileBlock(by_write, block.data(), 1000);
  EXPECT_LT(last, 0);
  EXPECT_LT(CloseFileChecked(by_write), 0);

  DosFile by_close;
  ASSERT_EQ(DeleteAndCreateFile(by_close, "B.TXT", kModeReadWrite), 0);
  BufferFileWrites(by_close);
  for (int n = 0; n < 8; ++n) ASSERT_EQ(WriteFileBlock(by_close, block.data(), 1000), 1000);
  EXPECT_LT(FlushFileToDisk(by_close), 0);
  EXPECT_LT(CloseFileChecked(by_close), 0);

  DosFile by_seek;
  ASSERT_EQ(DeleteAndCreateFile(by_seek, "C.TXT", kModeReadWrite), 0);
  BufferFileWrites(by_seek);
  for (int n = 0; n < 8; ++n) ASSERT_EQ(WriteFileBlock(by_seek, block.data(), 1000), 1000);
  EXPECT_LT(SeekFileFrom(by_seek, 0, kSeekFromStart), 0);
  EXPECT_LT(CloseFileChecked(by_seek), 0);
}

// A text longer than one block of the file routines goes out whole; a write the file size limit
// cuts short is the disk-full error, and the bytes that did reach the file are counted.
TEST(Files, TextLongerThanABlockIsWrittenWholeOrReportedShort) {
  TempDir dir;
  std::string text(100000, 'x');
  for (std::size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
  DosFile f;
  ASSERT_EQ(DeleteAndCreateFile(f, "WHOLE.TXT", kModeReadWrite), 0);
  std::size_t written = 0;
  EXPECT_EQ(WriteFileText(f, text, &written), 0);
  EXPECT_EQ(written, text.size());
  ASSERT_EQ(CloseFileChecked(f), 0);
  EXPECT_EQ(ReadFileBytes("WHOLE.TXT"), text);

  int rc = 0;
  DosFile cut;
  {
    const FileSizeLimit limit(40000);
    ASSERT_EQ(limit.set(), 0);
    ASSERT_EQ(DeleteAndCreateFile(cut, "CUT.TXT", kModeReadWrite), 0);
    rc = WriteFileText(cut, text, &written);
  }
  EXPECT_EQ(rc, -kDosDiskFull);
  EXPECT_EQ(written, 40000u);
  CloseFileChecked(cut);
  EXPECT_EQ(ReadFileBytes("CUT.TXT"), text.substr(0, 40000));
}

TEST(Files, CreatingReusesACaseVariantAndNeverAddsASecondFile) {
  TempDir dir;
  WriteFileBytes(dir.path() / "files.bbs", "old");
  DosFile f;
  ASSERT_EQ(DeleteAndCreateFile(f, "FILES.BBS", kModeWrite), 0);
  EXPECT_EQ(WriteFileBlock(f, "new", 3), 3);
  CloseFileChecked(f);
  EXPECT_EQ(ReadFileBytes("files.bbs"), "new");
  EXPECT_FALSE(fs::exists("FILES.BBS"));
  ASSERT_EQ(DeleteAndCreateFile(f, "NEW.TXT", kModeWrite), 0);  // no variant: as spelled
  EXPECT_TRUE(fs::exists("NEW.TXT"));
}

TEST(Files, AppendCreatesOnlyAMissingFile) {
  TempDir dir;
  DosFile f;
  ASSERT_EQ(OpenOrCreateForAppend(f, "LOG.TXT", kModeWrite), 0);
  WriteFileBlock(f, "one", 3);
  CloseFileChecked(f);
  ASSERT_EQ(OpenOrCreateForAppend(f, "log.txt", kModeWrite), 0);
  WriteFileBlock(f, "two", 3);
  CloseFileChecked(f);
  EXPECT_EQ(ReadFileBytes("LOG.TXT"), "onetwo");
  EXPECT_EQ(OpenOrCreateForAppend(f, "NODIR\\LOG.TXT", kModeWrite), -3);

  // Any other failure to open leaves the file alone: out of handles here.
  rlimit old{};
  getrlimit(RLIMIT_NOFILE, &old);
  rlimit none = old;
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  int result = OpenOrCreateForAppend(f, "LOG.TXT", kModeWrite);
  setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_EQ(result, -4);
  EXPECT_EQ(ReadFileBytes("LOG.TXT"), "onetwo");
}

TEST(Files, RenameReplacesTheTargetInOneStep) {
  TempDir dir;
  WriteFileBytes(dir.path() / "files.bbs", "old list");
  WriteFileBytes(dir.path() / "FILES.B$$", "new list");
  // A failing rename leaves the target as it was.
  EXPECT_EQ(RenameFileOver("MISSING.B$$", "FILES.BBS"), -2);
  EXPECT_EQ(ReadFileBytes("files.bbs"), "old list");
  EXPECT_EQ(RenameFileOver("FILES.B$$", "FILES.BBS"), 0);
  EXPECT_EQ(ReadFileBytes("files.bbs"), "new list");
  EXPECT_FALSE(fs::exists("FILES.BBS"));
  EXPECT_FALSE(fs::exists("FILES.B$$"));
  EXPECT_EQ(RenameFileOver("FILES.BBS", "NODIR\\FILES.BBS"), -3);
  EXPECT_EQ(DeleteFileForce("FILES.BBS"), 0);
  EXPECT_FALSE(fs::exists("files.bbs"));
  EXPECT_EQ(DeleteFileForce("FILES.BBS"), -2);
}

TEST(Files, StampsOfOpenFilesAlsoPast2038) {
  TempDir dir;
  setenv("TZ", "UTC0", 1);
  tzset();
  DosFile f;
  ASSERT_EQ(DeleteAndCreateFile(f, "S.TXT", kModeReadWrite), 0);
  for (uint32_t stamp : {0x279FBF7Du, PackLocalFields({2044, 5, 1, 12, 0, 0}), kLastPackedStamp}) {
    EXPECT_EQ(SetOpenFileStamp(f, stamp, kCreationDateFlag), 0);
    uint32_t got = 0;
    EXPECT_EQ(GetOpenFileStamp(f, got), 0);
    EXPECT_EQ(got, stamp);
  }
  DosFile closed;
  uint32_t got = 0;
  EXPECT_EQ(GetOpenFileStamp(closed, got), -6);
}

TEST(Files, SearchesInUpperCaseByteOrderWithAttributes) {
  TempDir dir;
  for (const char* n : {"b.zip", "A.ZIP", "c.ZIP", "readme", ".hidden", "_x.txt"}) {
    WriteFileBytes(dir.path() / n, "12345");
  }
  fs::create_directory("Sub");
  EXPECT_EQ(SearchAll("*.*", kAttrReadOnly | kAttrArchive),
            (std::vector<std::string>{"A.ZIP", "b.zip", "c.ZIP", "readme", "_x.txt"}));
  EXPECT_EQ(SearchAll("*.zip", 0), (std::vector<std::string>{"A.ZIP", "b.zip", "c.ZIP"}));
  EXPECT_EQ(SearchAll("*.*", kAttrDirectory | kAttrHidden),
            (std::vector<std::string>{".", "..", ".hidden", "A.ZIP", "b.zip", "c.ZIP", "readme",
                                      "Sub", "_x.txt"}));
  FileSearchRec s;
  ASSERT_EQ(StartFileSearch(s, DosForm(dir.path()) + "\\B.ZIP", 0x21), 0);
  EXPECT_EQ(s.name, "b.zip");
  EXPECT_EQ(s.size, 5u);
  EXPECT_EQ(s.attr, kAttrArchive);
  EXPECT_EQ(ContinueFileSearch(s), -18);
  EndFileSearch(s);
  EXPECT_EQ(StartFileSearch(s, "*.ARJ", 0), -18);
  EXPECT_EQ(StartFileSearch(s, "NODIR\\*.*", 0), -3);
  EndFileSearch(s);

  // A search keeps its listing while the program deletes what it found.
  ASSERT_EQ(StartFileSearch(s, "*.ZIP", 0), 0);
  std::vector<std::string> seen;
  do {
    seen.push_back(s.name);
    EXPECT_EQ(DeleteFileForce(s.name), 0);
  } while (ContinueFileSearch(s) == 0);
  EndFileSearch(s);
  EXPECT_EQ(seen.size(), 3u);
}

// A search reads its entries in the directory it started in, also when the program changes
// directory between two entries (as a step that runs a tool in a work folder does).
TEST(Files, ASearchStaysInItsDirectoryWhenTheCurrentDirectoryChanges) {
  TempDir dir;
  for (const char* n : {"a.zip", "b.zip", "c.zip"}) WriteFileBytes(dir.path() / "area" / n, "12345");
  WriteFileBytes(dir.path() / "work" / "area" / "x.zip", "1");
  FileSearchRec s;
  std::vector<std::string> seen;
  for (int r = StartFileSearch(s, "AREA\\*.ZIP", 0); r == 0; r = ContinueFileSearch(s)) {
    seen.push_back(s.name + " " + std::to_string(s.size));
    ASSERT_TRUE(ChangeHostDirectory((dir.path() / (seen.size() % 2 ? "work" : ".")).string()));
  }
  EndFileSearch(s);
  EXPECT_EQ(seen, (std::vector<std::string>{"a.zip 5", "b.zip 5", "c.zip 5"}));
}

// A wildcard search checks the directory's listing against the look its resolution made: a
// file another process made or removed since the last search is seen, also when a replacement
// in the directory is still pending (its commit completes first and the search sees it too).
TEST(Files, ASearchSeesWhatAnotherProcessChangedSinceTheLastOne) {
  for (const bool pending : {false, true}) {
    TempDir dir;
    for (const char* n : {"a.zip", "gone.zip"}) WriteFileBytes(dir.path() / "area" / n, "1");
    UseCommitQueue(pending);
    AtomicReplace list;
    ASSERT_EQ(list.Open("AREA\\LIST.TXT"), 0);
    ASSERT_EQ(SearchAll("AREA\\*.*", 0), (std::vector<std::string>{"a.zip", "gone.zip"}));
    usleep(40'000);  // out of the clock tick of the scan
    // Made by plain file calls, as another process would.
    fs::remove(dir.path() / "area" / "gone.zip");
    WriteFileBytes(dir.path() / "area" / "new.zip", "1");
    ASSERT_EQ(list.Write("x"), 0);
    ASSERT_EQ(list.CommitInOrder(nullptr), 0);
    EXPECT_EQ(PendingCommitCount(), pending ? 1u : 0u);
    EXPECT_EQ(SearchAll("AREA\\*.*", 0), (std::vector<std::string>{"a.zip", "LIST.TXT", "new.zip"}))
        << (pending ? "pending" : "committed");
    EXPECT_EQ(PendingCommitCount(), 0u);
    UseCommitQueue(false);
  }
}

// A name resolved once is looked at anew by every routine it is handed to: a file changed,
// removed or made by another process since is seen as it is now.
TEST(Files, AResolvedNameIsReadAnewAtEveryUse) {
  TempDir dir;
  WriteFileBytes(dir.path() / "Report.Txt", "abc");
  const ResolvedPath report = ResolveDosPath("REPORT.TXT");
  FileSearchRec s;
  ASSERT_EQ(StartFileSearch(s, report, kAttrReadOnly | kAttrArchive), 0);
  EXPECT_EQ(s.size, 3u);
  EXPECT_EQ(s.name, "Report.Txt");

  WriteFileBytes(dir.path() / "Report.Txt", "changed");
  ASSERT_EQ(StartFileSearch(s, report, kAttrReadOnly | kAttrArchive), 0);
  EXPECT_EQ(s.size, 7u);
  DosFile f;
  ASSERT_EQ(OpenExistingFile(f, report, kModeRead), 0);
  char buffer[16] = {};
  EXPECT_EQ(ReadFileBlock(f, buffer, sizeof buffer), 7);
  EXPECT_EQ(std::string(buffer), "changed");
  EXPECT_EQ(f.name, "REPORT.TXT");
  CloseFileChecked(f);

  fs::remove(dir.path() / "Report.Txt");
  EXPECT_FALSE(FileExists(report));
  EXPECT_EQ(OpenExistingFile(f, report, kModeRead), -kDosFileNotFound);
  EXPECT_FALSE(HostIsSameFile(report, report));

  // Resolved while neither the folder nor the file was there.
  const ResolvedPath later = ResolveDosPath("NEW\\LATER.TXT");
  EXPECT_FALSE(FileExists(later));
  EXPECT_EQ(StartFileSearch(s, later, kAttrReadOnly | kAttrArchive), -kDosPathNotFound);
  WriteFileBytes(dir.path() / "NEW" / "LATER.TXT", "x");
  EXPECT_TRUE(FileExists(later));
  EXPECT_TRUE(HostIsSameFile(later, ResolveDosPath("new\\later.txt")));
  EXPECT_EQ(DeleteFileForce(later), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "NEW" / "LATER.TXT"));
  EndFileSearch(s);
}

TEST(Files, FileAndDirectoryExists) {
  TempDir dir;
  WriteFileBytes(dir.path() / "temp", "");
  WriteFileBytes(dir.path() / ".cfg" / "x", "");
  fs::create_directory("Dir");
  std::string base = DosForm(dir.path());
  EXPECT_TRUE(FileExists("TEMP"));
  EXPECT_TRUE(FileExists(base + "\\T*"));
  EXPECT_FALSE(FileExists("DIR"));  // directories do not count
  EXPECT_FALSE(FileExists("NONE"));
  EXPECT_TRUE(DirectoryExists(base + "\\DIR\\"));
  EXPECT_TRUE(DirectoryExists("TEMP\\"));  // an ordinary file counts too
  EXPECT_TRUE(DirectoryExists(".CFG"));
  EXPECT_FALSE(DirectoryExists("NONE\\"));
  EXPECT_TRUE(DirectoryExists("C:\\"));
  EXPECT_TRUE(DirectoryExists("\\"));
}

TEST(Files, MakeDirPathForBackslashAndSlashPaths) {
  TempDir dir;
  EXPECT_EQ(MakeDirPath("A\\B\\F.TXT"), 0);
  EXPECT_TRUE(fs::is_directory("A/B"));
  // An upper-cased host path with a trailing backslash, as a configuration gives it.
  std::string slash = UpperAscii(dir.str()) + "/X/Y/\\F.TXT";
  EXPECT_EQ(MakeDirPath(slash), 0);
  EXPECT_TRUE(fs::is_directory(dir.path() / "X" / "Y"));
  EXPECT_EQ(MakeDirPath("C:" + DosForm(dir.path()) + "\\a\\NEW\\F.TXT"), 0);  // reuses "A"
  EXPECT_TRUE(fs::is_directory("A/NEW"));
  EXPECT_FALSE(fs::exists("a"));
  WriteFileBytes(dir.path() / "file", "");
  EXPECT_EQ(MakeDirPath("FILE\\SUB\\F.TXT"), -3);  // stops at the first that cannot be made
  EXPECT_EQ(MakeDirPath("F.TXT"), 0);
}

TEST(Files, PathTexts) {
  struct Split {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  } splits[] = {
      {"C:\\DIR.X\\NAME", "C:\\DIR.X\\", "NAME", ""},
      {"A.B.C", "", "A.B", ".C"},
      {"", "", "", ""},
      {"C:FILE.TXT", "C:", "FILE", ".TXT"},
      {"/srv/bbs/LONGNAME.TEXT", "/srv/bbs/", "LONGNAME", ".TEXT"},
      {"DIR\\.X", "DIR\\", "", ".X"},
  };
  for (const Split& c : splits) {
    std::string d, n, e;
    SplitFileName(c.path, d, n, e);
    EXPECT_EQ(d, c.dir) << c.path;
    EXPECT_EQ(n, c.name) << c.path;
    EXPECT_EQ(e, c.ext) << c.path;
  }
  struct Prefix {
    const char* path;
    int n;
    const char* prefix;
  } prefixes[] = {
      {"C:\\A\\B\\", 1, "C:\\A"}, {"C:\\A\\B\\", 2, "C:\\A\\B"}, {"C:\\A\\B\\", 3, ""},
      {"\\A\\B", 1, ""},          {"\\A\\B", 2, "\\A"},          {"/SRV/BBS/\\", 3, "/SRV/BBS"},
  };
  for (const Prefix& c : prefixes) EXPECT_EQ(PathPrefix(c.path, c.n), c.prefix) << c.path;

  std::string out;
  EXPECT_EQ(TakeTokenBefore("ab=c:d", 10, ':', '=', out), 5);
  EXPECT_EQ(out, "AB=C");
  EXPECT_EQ(TakeTokenBefore("ab=c:d", 4, ':', '=', out), 3);
  EXPECT_EQ(out, "AB");
  EXPECT_EQ(TakeTokenBefore("ab=c:d", 2, ':', '=', out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(TakeTokenBefore("\x84x:", 5, ':', 0, out), 3);
  EXPECT_EQ(out, "\x84X");  // only a-z change
  EXPECT_TRUE(HasDriveSpec("c:\\X"));
  EXPECT_FALSE(HasDriveSpec("1:\\X"));
  EXPECT_FALSE(HasDriveSpec("AB:"));
  EXPECT_FALSE(HasDriveSpec("C"));
  EXPECT_TRUE(HasOnlyValidChars("", "*"));
  EXPECT_TRUE(HasOnlyValidChars("FILE.ZIP", "*?"));
  EXPECT_FALSE(HasOnlyValidChars("FI LE", ""));
  EXPECT_FALSE(HasOnlyValidChars("FI\tLE", ""));
  EXPECT_FALSE(HasOnlyValidChars("F*", "*?"));
  EXPECT_EQ(ResultOrError(0, 7), 7);
  EXPECT_EQ(ResultOrError(5, 7), -5);
  EXPECT_EQ(ResultOrErrorLong(2, 70000), -2);
}

TEST(Files, RawCommandLineSplitsAtBlanksOnly) {
  const char* argv[] = {"/opt/my bbs/tabulon", "-Cx.cfg", "\"a b\"", "", "-T"};
  SetRawCommandLine(5, argv);
  EXPECT_EQ(GetRawArgument(0), "/opt/my bbs/tabulon");
  EXPECT_EQ(CountRawArguments(), 4);
  EXPECT_EQ(GetRawArgument(1), "-Cx.cfg");
  EXPECT_EQ(GetRawArgument(2), "\"a");
  EXPECT_EQ(GetRawArgument(3), "b\"");
  EXPECT_EQ(GetRawArgument(4), "-T");
  EXPECT_EQ(GetRawArgument(5), "");
  const char* alone[] = {"tabulon"};
  SetRawCommandLine(1, alone);
  EXPECT_EQ(CountRawArguments(), 0);
  EXPECT_EQ(GetRawArgument(1), "");
  const char* no_name[] = {"", "-T"};  // a program started with an empty name
  SetRawCommandLine(2, no_name);
  EXPECT_EQ(CountRawArguments(), 1);
  EXPECT_EQ(GetRawArgument(1), "-T");

  std::string raw("x\0  ab  c\0\0", 11);
  std::size_t pos = 2;
  int length = 0;
  EXPECT_EQ(ScanCommandWord(raw, pos, length), 4);
  EXPECT_EQ(pos, 4u);
  EXPECT_EQ(length, 2);
}

namespace {

struct Found {
  std::string name;
  uint32_t size = 0;
  uint32_t stamp = 0;
  bool operator==(const Found&) const = default;
};

// Every file of the directory as a search reports it; `ahead` tells whether the search took
// what was read ahead.
std::vector<Found> SearchFiles(std::string_view mask, bool* ahead = nullptr) {
  std::vector<Found> found;
  FileSearchRec search;
  int rc = StartFileSearch(search, mask, kAttrReadOnly | kAttrArchive);
  if (ahead != nullptr) *ahead = search.facts != nullptr;
  for (; rc == 0; rc = ContinueFileSearch(search)) found.push_back({search.name, search.size, search.stamp});
  EndFileSearch(search);
  return found;
}

int ChangeOpenFile(std::string_view name, const std::function<int(DosFile&)>& change) {
  DosFile file;
  int rc = OpenExistingFile(file, name, kModeReadWrite);
  if (rc < 0) return rc;
  rc = change(file);
  const int closed = CloseFileChecked(file);
  return rc < 0 ? rc : closed;
}

}  // namespace

// A directory read ahead and then changed by the program itself: the search there reports the
// directory as it is after the change, whatever kind of change it was; a change elsewhere
// leaves what was read ahead in use.
TEST(Files, ADirectoryReadAheadIsSearchedAsItIsAfterTheProgramsOwnChanges) {
  const struct {
    const char* what;
    std::function<int()> change;
    bool read_ahead_used;
  } cases[] = {
      {"write", [] { return ChangeOpenFile("D\\A.TXT", [](DosFile& f) {
                       SeekFileFrom(f, 0, kSeekBackFromEnd);
                       return WriteFileText(f, "more");
                     }); }, false},
      {"stamp", [] { return ChangeOpenFile("D\\A.TXT", [](DosFile& f) {
                       return SetOpenFileStamp(f, PackHostTime(981173106), 0);
                     }); }, false},
      {"create", [] {
         DosFile f;
         const int rc = DeleteAndCreateFile(f, "D\\NEW.TXT", kModeWrite);
         return rc < 0 ? rc : CloseFileChecked(f);
       }, false},
      {"remove", [] { return DeleteFileForce("D\\B.TXT"); }, false},
      {"rename in", [] { return RenameFileOver("E\\C.TXT", "D\\C.TXT"); }, false},
      {"elsewhere", [] { return ChangeOpenFile("E\\C.TXT", [](DosFile& f) {
                           return WriteFileText(f, "more");
                         }); }, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteHere("D/A.TXT", "a");
    WriteHere("D/B.TXT", "bb");
    WriteHere("E/C.TXT", "ccc");
    usleep(40'000);  // out of the clock tick of the last change: the read can be trusted
    InvalidateDirCache();
    ReadDirectoryAheadOf("D\\");
    ASSERT_TRUE(GetDirListing("D"));  // the read is over before the change
    ASSERT_EQ(c.change(), 0) << c.what;
    bool ahead = false;
    const std::vector<Found> searched = SearchFiles("D\\*.*", &ahead);
    EXPECT_EQ(ahead, c.read_ahead_used) << c.what;
    InvalidateDirCache();
    EXPECT_EQ(searched, SearchFiles("D\\*.*")) << c.what;
  }
  StopReadingAhead();
}
