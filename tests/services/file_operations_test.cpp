/*
 * Exercises path splitting, stamps, deletion, path creation, appending, copying, moving and
 * archive detection on real files. Relative DOS names resolve inside the TempDir that each of
 * these tests creates first, and they match host files without regard to case. Results are checked
 * from two sides: the returned code, and the state of the disk as the standard library sees it.
 * For copies and moves the common rule is that a failed or refused call leaves both source and
 * target as they were.
 */
#include "services/file_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_test_util.h"
#include "foundation/dos_files.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"
#include "platform/stamps.h"
#include "support/fresh_context.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// Counts the direct entries of a directory, whatever their names, which exposes a leftover
// temporary file or a second spelling of a target that a check by name would miss.
std::size_t EntryCount(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(FileServices, PathTexts) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    // Only a dot after the last separator starts an extension: C:\A.B\C gains .BAK, while x.y.z
    // loses just its .z.
    const char* bak;
  } cases[] = {
      {"C:\\A\\B.TXT", "C:\\A\\", "B.TXT", "C:\\A\\B.BAK"},
      {"C:\\A.B\\C", "C:\\A.B\\", "C", "C:\\A.B\\C.BAK"},
      {"dir/sub/x.y.z", "dir/sub/", "x.y.z", "dir/sub/x.y.BAK"},
      {"NAME", "", "NAME", "NAME.BAK"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractDir(c.path), c.dir) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ChangeExtension(c.path, ".BAK"), c.bak) << c.path;
  }
}

TEST(FileServices, StampsTouchDeleteAndCreatePath) {
  TempDir dir;
  WriteFileBytes(dir.path() / "a1.txt", "1");
  WriteFileBytes(dir.path() / "a2.txt", "2");
  WriteFileBytes(dir.path() / "b.dat", "3");
  fs::create_directory(dir.path() / "a3.txt");  // a directory is never deleted
  // Old enough that touching the file later must give a greater stamp.
  const uint32_t old_stamp = PackLocalFields({1999, 5, 1, 12, 0, 0});
  fs::last_write_time(dir.path() / "b.dat",
                      fs::file_time_type::clock::from_sys(
                          std::chrono::system_clock::from_time_t(HostTimeOfStamp(old_stamp))));
  EXPECT_EQ(FindFileStamp("B.DAT", 0), old_stamp);
  // Zero means no match. It cannot be a real stamp, since month and day count from 1.
  EXPECT_EQ(FindFileStamp("NONE.*", 0), 0u);
  EXPECT_TRUE(TouchFile("b.dat", 0));
  EXPECT_GT(FindFileStamp("B.DAT", 0), old_stamp);
  EXPECT_FALSE(TouchFile("MISSING.DAT", 0));

  DeleteMatchingFiles("A*.TXT", 0);
  EXPECT_FALSE(fs::exists(dir.path() / "a1.txt"));
  EXPECT_FALSE(fs::exists(dir.path() / "a2.txt"));
  EXPECT_TRUE(fs::exists(dir.path() / "b.dat"));
  EXPECT_TRUE(fs::exists(dir.path() / "a3.txt"));

  EXPECT_EQ(CreatePath("OUT\\DEEP\\LIST.TXT", false), 0);
  EXPECT_TRUE(fs::is_directory(dir.path() / "OUT" / "DEEP"));
  EXPECT_EQ(CreatePath("OUT\\DEEP\\OTHER.TXT", false), 0);  // exists: no log line
  // With false as second argument a failure is returned as a nonzero code; with true, as below, it
  // is thrown as a RunHalt.
  EXPECT_NE(CreatePath("B.DAT\\X\\LIST.TXT", false), 0);    // a file stands in the way
  try {
    CreatePath("B.DAT\\Y\\LIST.TXT", true);
    ADD_FAILURE() << "a fatal CreatePath must end the run";
  } catch (const RunHalt& halt) {
    EXPECT_EQ(halt.code, 55);
  }
  // The fatal call logs its attempt but throws before any "skiped" line, so the list ends with the
  // Y path.
  EXPECT_EQ(CapturedLog(), (std::vector<std::string>{"& Create path OUT\\DEEP\\",
                                                     "& Create path B.DAT\\X\\",
                                                     "! Can't create path, skiped",
                                                     "& Create path B.DAT\\Y\\"}));
}

TEST(FileServices, AppendFileContents) {
  TempDir dir;
  // Longer than one block, so the append has to go on reading until the file ends.
  WriteFileBytes(dir.path() / "part.txt", std::string(40000, 'x'));
  DosFile out;
  ASSERT_EQ(DeleteAndCreateFile(out, "OUT.TXT", kModeReadWrite), 0);
  WriteFileBlock(out, "head ", 5);
  AppendFileContents(out, "PART.TXT");
  // An empty name and a missing file add nothing and do not stop the run; the output still ends
  // with the last x.
  AppendFileContents(out, "");
  AppendFileContents(out, "MISSING.TXT");
  CloseFileChecked(out);
  EXPECT_EQ(ReadFileBytes(dir.path() / "OUT.TXT"), "head " + std::string(40000, 'x'));
}

// A header or footer file saved with LF (or CR) alone is appended with CR LF line ends; a CR LF
// split by the block edge stays one line end.
TEST(FileServices, AppendFileContentsEndsEveryLineWithCrLf) {
  TempDir dir;
  const std::string edge(16382, 'x');  // its CR is the last byte of the first block read
  // The two edge cases differ in what opens the second block. An LF there belongs to the CR before
  // it, and converting each block alone would give two line ends. A z there means the CR was a
  // whole line end by itself.
  const struct {
    std::string in, out;
  } cases[] = {
      {"a\nb\r\nc\rd\n", "a\r\nb\r\nc\r\nd\r\n"},
      {"no end", "no end"},
      {"cr at the end\r", "cr at the end\r\n"},
      {"\n\n\r\r", "\r\n\r\n\r\n\r\n"},
      {edge + "\r\ny\n", edge + "\r\ny\r\n"},
      {edge + "\r" + "z", edge + "\r\nz"},
  };
  for (const auto& c : cases) {
    WriteFileBytes(dir.path() / "part.txt", c.in);
    DosFile out;
    ASSERT_EQ(DeleteAndCreateFile(out, "OUT.TXT", kModeReadWrite), 0);
    EXPECT_EQ(AppendFileContents(out, "PART.TXT"), 0);
    CloseFileChecked(out);
    // The label is cut to 20 characters because the edge inputs are over 16000 long.
    EXPECT_EQ(ReadFileBytes(dir.path() / "OUT.TXT"), c.out) << c.in.substr(0, 20);
  }
}

// ---- CopyOrMoveFile ----

TEST(CopyOrMove, CopiesAndMovesWholeFilesWithTheirStamp) {
  TempDir dir;
  fs::create_directories(dir.path() / "src");
  fs::create_directories(dir.path() / "dst");
  WriteFileBytes(dir.path() / "src" / "empty.txt", "");
  WriteFileBytes(dir.path() / "src" / "big.bin", std::string(100000, 'b'));
  const uint32_t stamp = PackLocalFields({2001, 2, 3, 4, 5, 6});
  for (const char* name : {"empty.txt", "big.bin"})
    fs::last_write_time(dir.path() / "src" / name,
                        fs::file_time_type::clock::from_sys(
                            std::chrono::system_clock::from_time_t(HostTimeOfStamp(stamp))));

  // A source of zero bytes must count as a finished copy, not as a failed read or write.
  EXPECT_EQ(CopyOrMoveFile("SRC\\EMPTY.TXT", "DST\\EMPTY.TXT", false, false), kCopyDone);
  EXPECT_EQ(fs::file_size(dir.path() / "dst" / "EMPTY.TXT"), 0u);
  EXPECT_EQ(FindFileStamp("DST\\EMPTY.TXT", 0), stamp);
  EXPECT_TRUE(fs::exists(dir.path() / "src" / "empty.txt"));

  // A move within one file system is a rename: the very file arrives (never a copy beside it).
  struct stat before {}, after {};
  // The inode number is taken before the move, as the source name is gone afterwards.
  ASSERT_EQ(stat((dir.path() / "src" / "big.bin").c_str(), &before), 0);
  EXPECT_EQ(CopyOrMoveFile("SRC\\BIG.BIN", "DST\\BIG.BIN", true, true), kCopyDone);
  ASSERT_EQ(stat((dir.path() / "dst" / "BIG.BIN").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFileBytes(dir.path() / "dst" / "BIG.BIN"), std::string(100000, 'b'));
  EXPECT_EQ(FindFileStamp("DST\\BIG.BIN", 0), stamp);
  EXPECT_FALSE(fs::exists(dir.path() / "src" / "big.bin"));
  EXPECT_EQ(EntryCount(dir.path() / "dst"), 2u);  // no temporary file left

  EXPECT_EQ(CopyOrMoveFile("SRC\\NONE.TXT", "DST\\NONE.TXT", false, false), kCopySourceNotOpened);
  EXPECT_EQ(CopyOrMoveFile("SRC\\EMPTY.TXT", "NODIR\\EMPTY.TXT", false, true),
            kCopyTargetNotCreated);
  // DST is an existing directory. The move must neither replace it nor drop the file inside it.
  EXPECT_EQ(CopyOrMoveFile("SRC\\EMPTY.TXT", "DST", false, true), kCopyTargetNotCreated);
  // The two failed calls just above were moves, so the source has to outlive them.
  EXPECT_TRUE(fs::exists(dir.path() / "src" / "empty.txt"));
}

TEST(CopyOrMove, OneFileUnderTwoSpellingsIsLeftAlone) {
  TempDir dir;
  fs::create_directories(dir.path() / "area");
  WriteFileBytes(dir.path() / "area" / "keep.zip", "archive bytes");
  // Another case, another separator, a doubled separator, the absolute path.
  const std::string targets[] = {"AREA\\KEEP.ZIP", "area/keep.zip", "AREA\\\\KEEP.ZIP",
                                 (dir.path() / "AREA" / "KEEP.ZIP").string()};
  for (const std::string& target : targets) {
    // A copy that emptied its target first, or a move that removed its source last, would destroy
    // the only copy here. Both modes therefore have to recognise the file before they touch it.
    for (bool move : {false, true}) {
      EXPECT_EQ(CopyOrMoveFile("area\\keep.zip", target, true, move), kCopySameFile) << target;
      EXPECT_EQ(ReadFileBytes(dir.path() / "area" / "keep.zip"), "archive bytes") << target;
    }
  }
  EXPECT_EQ(EntryCount(dir.path() / "area"), 1u);
}

TEST(CopyOrMove, ExistingTargetReplacedWholeOrLeftWhole) {
  TempDir dir;
  WriteFileBytes(dir.path() / "new.txt", "new content");
  WriteFileBytes(dir.path() / "out" / "Target.TXT", "old");
  // The fourth argument asks for a move and the fifth says whether an existing target may be
  // replaced. When it may not, the source stays although a move was asked for.
  EXPECT_EQ(CopyOrMoveFile("NEW.TXT", "OUT\\TARGET.TXT", false, true, false), kCopyTargetExists);
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "Target.TXT"), "old");
  EXPECT_TRUE(fs::exists(dir.path() / "new.txt"));
  // Replaced under the spelling it has on the disk; no second case variant appears.
  EXPECT_EQ(CopyOrMoveFile("NEW.TXT", "OUT\\TARGET.TXT", false, false, true), kCopyDone);
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "Target.TXT"), "new content");
  EXPECT_EQ(EntryCount(dir.path() / "out"), 1u);
  // A move (a rename) replaces it the same way.
  WriteFileBytes(dir.path() / "moved.txt", "moved content");
  EXPECT_EQ(CopyOrMoveFile("MOVED.TXT", "OUT\\TARGET.TXT", false, true, true), kCopyDone);
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "Target.TXT"), "moved content");
  EXPECT_EQ(EntryCount(dir.path() / "out"), 1u);
  EXPECT_FALSE(fs::exists(dir.path() / "moved.txt"));
}

// A move to another file system cannot be a rename: the file is copied whole, then the source
// goes.
TEST(CopyOrMove, MoveAcrossFileSystemsCopiesThenRemovesTheSource) {
  TempDir dir;
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const fs::path shm = fs::path("/dev/shm") / ("tbmove" + std::to_string(getpid()));
  fs::create_directories(shm);
  struct stat here {}, there {};
  stat(dir.str().c_str(), &here);
  stat(shm.c_str(), &there);
  // On one device the move would be a plain rename and the copying path would go untested.
  if (here.st_dev == there.st_dev) {
    // Removed here because GTEST_SKIP returns from the test at once.
    fs::remove_all(shm);
    GTEST_SKIP() << "/dev/shm and the temporary folder lie on one file system";
  }
  WriteFileBytes(shm / "FAR.ZIP", std::string(70000, 'f'));
  // The source is an absolute host path with forward slashes, which is accepted beside DOS names.
  EXPECT_EQ(CopyOrMoveFile((shm / "FAR.ZIP").string(), "FAR.ZIP", false, true, false), kCopyDone);
  EXPECT_EQ(ReadFileBytes(dir.path() / "FAR.ZIP"), std::string(70000, 'f'));
  EXPECT_FALSE(fs::exists(shm / "FAR.ZIP"));
  EXPECT_EQ(EntryCount(dir.path()), 1u);
  fs::remove_all(shm);
}

// SIGXFSZ has to be ignored here: by default it ends the process, while ignored it lets the write
// past the limit return an error.
TEST(CopyOrMove, WriteFailureLosesNothing) {
  TempDir dir;
  WriteFileBytes(dir.path() / "big.bin", std::string(200000, 'z'));
  WriteFileBytes(dir.path() / "out" / "BIG.BIN", "previous");
  // A file size limit makes the copy's write fail part-way, for every user.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without special rights.
  small.rlim_cur = 50000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int replaced = CopyOrMoveFile("BIG.BIN", "OUT\\BIG.BIN", true, false, true);
  const int copied = CopyOrMoveFile("BIG.BIN", "OUT\\NEW.BIN", false, false);
  // Both results are held in variables so that the limit is lifted before any check runs or writes
  // output.
  setrlimit(RLIMIT_FSIZE, &saved);
  // The copy can store at most 50000 of the 200000 bytes, which is reported as a difference in
  // size.
  EXPECT_EQ(replaced, kCopySizesDiffer);
  EXPECT_EQ(copied, kCopySizesDiffer);
  EXPECT_EQ(ReadFileBytes(dir.path() / "big.bin"), std::string(200000, 'z'));
  // The old content survives only if the new data is written elsewhere and put in place once
  // complete.
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "BIG.BIN"), "previous");
  EXPECT_EQ(EntryCount(dir.path() / "out"), 1u);  // no temporary file left
}

// ---- DetectArchiver ----

ArchiverRec Archiver(const char* name, int32_t offset, const std::string& bytes) {
  ArchiverRec rec;
  rec.name = name;
  // A negative offset counts back from the end of the file, any other from its start.
  rec.ident_offset = offset;
  rec.ident_bytes = bytes;
  return rec;
}

// Needs zip, arj, 7z and lha installed. The LZH archive is built by MakeLzh0, and lha only
// confirms that it can be read.
TEST(DetectArchiver, ArchivesOfTheRealTools) {
  TempDir dir;
  WriteFileBytes(dir.path() / "file_id.diz", "A description\r\n");
  ASSERT_TRUE(RunTool("zip -q a.zip file_id.diz")) << "zip is needed";
  ASSERT_TRUE(RunTool("arj a -y a.arj file_id.diz")) << "arj is needed";
  ASSERT_TRUE(RunTool("7z a -y a.7z file_id.diz")) << "7z (p7zip-full) is needed";
  WriteFileBytes(dir.path() / "a.lzh", MakeLzh0({{"FILE_ID.DIZ", "A description\r\n"}}));
  ASSERT_TRUE(RunTool("lha -l a.lzh")) << "lha (lhasa) is needed and must read the archive";
  WriteFileBytes(dir.path() / "two.bin", "PK");
  WriteFileBytes(dir.path() / "text.txt", "plain text, no archive at all");

  // Order matters, as the first matching entry wins: A.ZIP fits both ZIPEND and ZIP, and ZIPEND
  // stands first.
  ArchiverList list;
  // No ident bytes must mean no match; otherwise this entry, being first, would claim every file.
  list.push_back(Archiver("NOIDENT", 0, ""));
  // A zip without a comment ends in a 22-byte record, so -22 lands on its signature.
  list.push_back(Archiver("ZIPEND", -22, "\x50\x4B\x05\x06"));  // end record of a zip
  list.push_back(Archiver("ZIP", 0, "\x50\x4B\x03\x04"));
  list.push_back(Archiver("ARJ", 0, "\x60\xEA"));
  list.push_back(Archiver("7Z", 0, "\x37\x7A\xBC\xAF\x27\x1C"));
  list.push_back(Archiver("LZH", 2, "-LH"));          // the archive holds "-lh": case-blind
  // TWO.BIN is exactly "PK", so comparing at -2 would succeed; the expected result of none shows
  // that the entry was passed over.
  list.push_back(Archiver("TAIL", -2, "PK"));        // skipped for a file of 2 bytes
  struct Case {
    const char* file;
    const char* archiver;  // nullptr: none
  } cases[] = {{"A.ZIP", "ZIPEND"}, {"a.arj", "ARJ"}, {"A.7Z", "7Z"}, {"A.LZH", "LZH"},
               {"TWO.BIN", nullptr}, {"TEXT.TXT", nullptr}, {"MISSING.ZIP", nullptr}};
  for (const Case& c : cases) {
    // A marker value: it must survive for a missing file, while a file that exists gets its stamp
    // set even when no archiver matches.
    uint32_t stamp = 12345;
    const ArchiverRec* found = DetectArchiver(list, c.file, stamp);
    EXPECT_EQ(found ? found->name : std::string("none"),
              c.archiver ? std::string(c.archiver) : std::string("none"))
        << c.file;
    if (std::string(c.file) == "MISSING.ZIP")
      EXPECT_EQ(stamp, 12345u);
    else
      EXPECT_EQ(stamp, FindFileStamp(c.file, 0)) << c.file;
  }
  // Without the end-record entry the zip is found by its first bytes.
  list.erase(list.begin() + 1);
  uint32_t stamp = 0;
  ASSERT_NE(DetectArchiver(list, "A.ZIP", stamp), nullptr);
  EXPECT_EQ(DetectArchiver(list, "A.ZIP", stamp)->name, "ZIP");
  // With ZIPEND erased, ARJ is at index 2. The result points into the list itself, so adding or
  // erasing entries can leave it dangling.
  EXPECT_EQ(FindArchiver(list, "ARJ"), &list[2]);
  EXPECT_EQ(FindArchiver(list, "RAR"), nullptr);
}

}  // namespace
