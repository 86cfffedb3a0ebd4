#include "platform/atomic_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos_errors.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

// The entries of a directory: no temporary file may stay behind.
int EntryCount(const fs::path& dir) {
  return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(AtomicReplaceTest, ReplacesKeepingModeAndLink) {
  TempDir dir;
  WriteFileBytes(dir.path() / "data" / "list.txt", "old");
  fs::permissions(dir.path() / "data" / "list.txt", fs::perms::owner_read | fs::perms::owner_write |
                                                        fs::perms::group_read);
  fs::create_symlink("data/list.txt", dir.path() / "LINK.TXT");
  fs::create_symlink("data/gone.txt", dir.path() / "DANGLING.TXT");
  struct Case {
    const char* target;      // DOS-form name
    const char* written;     // the file that gets the bytes
  } cases[] = {
      {"DATA\\LIST.TXT", "data/list.txt"},  // the existing spelling is the one replaced
      {"LINK.TXT", "data/list.txt"},        // through the link; the link stays
      {"DATA\\NEW.TXT", "data/NEW.TXT"},    // a new file
      {"DANGLING.TXT", "DANGLING.TXT"},     // a link that names nothing is replaced itself
  };
  for (const Case& c : cases) {
    AtomicReplace out;
    ASSERT_EQ(out.Open(c.target), 0) << c.target;
    ASSERT_EQ(out.Write(std::string(c.target)), 0);
    ASSERT_EQ(out.Commit(), 0);
    EXPECT_EQ(ReadFileBytes(dir.path() / c.written), c.target);
  }
  EXPECT_TRUE(fs::is_symlink(dir.path() / "LINK.TXT"));
  EXPECT_FALSE(fs::is_symlink(dir.path() / "DANGLING.TXT"));
  EXPECT_EQ(fs::status(dir.path() / "data" / "list.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(dir.path() / "data" / "NEW.TXT").permissions() &
                                fs::perms::all),
            0666 & ~mask);
  EXPECT_EQ(EntryCount(dir.path() / "data"), 2);
}

// A replacement written under a given name (FILES.B$$, NAME.$01) takes the old file's
// permission bits; a private one (an OK file holds passwords) stays readable by owner and group
// only, whatever the old file allowed.
TEST(AtomicReplaceTest, ANamedTemporaryTakesTheOldModeUnlessPrivate) {
  TempDir dir;
  const mode_t mask = umask(0);
  umask(mask);
  const struct {
    bool private_file;
    mode_t expected;
  } cases[] = {{false, 0604}, {true, 0640 & ~mask}};
  for (const auto& c : cases) {
    WriteFileBytes(dir.path() / "LIST.OK", "old");
    fs::permissions(dir.path() / "LIST.OK",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    AtomicReplace out;
    ASSERT_EQ(out.OpenAs("LIST.OK", "LIST.$01", c.private_file), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "LIST.$01"));
    ASSERT_EQ(out.Write("new"), 0);
    ASSERT_EQ(out.Commit(), 0);
    EXPECT_EQ(ReadFileBytes(dir.path() / "LIST.OK"), "new");
    EXPECT_EQ(static_cast<mode_t>(fs::status(dir.path() / "LIST.OK").permissions() &
                                  fs::perms::all),
              c.expected)
        << c.private_file;
    EXPECT_EQ(EntryCount(dir.path()), 1);
  }
}

TEST(AtomicReplaceTest, TheOldFileStaysUntilCommitAndOnEveryFailure) {
  TempDir dir;
  WriteFileBytes(dir.path() / "INDEX.IDX", "old");
  {
    AtomicReplace abandoned;  // an error path that never commits
    ASSERT_EQ(abandoned.Open("INDEX.IDX"), 0);
    ASSERT_EQ(abandoned.Write("new"), 0);
    EXPECT_TRUE(fs::exists(abandoned.TempPath()));
    EXPECT_EQ(ReadFileBytes(dir.path() / "INDEX.IDX"), "old");
  }
  EXPECT_EQ(EntryCount(dir.path()), 1);

  AtomicReplace aborted;
  ASSERT_EQ(aborted.Open("INDEX.IDX"), 0);
  aborted.Abort();
  EXPECT_FALSE(aborted.IsOpen());
  EXPECT_EQ(EntryCount(dir.path()), 1);

  // A directory in the target's place: the rename fails and leaves it alone.
  fs::create_directories(dir.path() / "BUSY.DIR" / "KEEP");
  AtomicReplace blocked;
  ASSERT_EQ(blocked.Open("BUSY.DIR"), 0);
  ASSERT_EQ(blocked.Write("x"), 0);
  EXPECT_LT(blocked.Commit(), 0);
  EXPECT_TRUE(fs::is_directory(dir.path() / "BUSY.DIR" / "KEEP"));
  EXPECT_EQ(EntryCount(dir.path()), 2);

  // A missing directory: nothing can be made.
  AtomicReplace nowhere;
  EXPECT_EQ(nowhere.Open("NODIR\\INDEX.IDX"), -kDosPathNotFound);
  EXPECT_EQ(nowhere.Write("x"), -kDosInvalidHandle);
  EXPECT_LT(nowhere.Commit(), 0);
  EXPECT_EQ(ReadFileBytes(dir.path() / "INDEX.IDX"), "old");
}

// A new file that must not replace one made meanwhile, and its last-write time.
TEST(AtomicReplaceTest, CommitNewNeverReplacesAndKeepsTheGivenTime) {
  TempDir dir;
  AtomicReplace fresh;
  ASSERT_EQ(fresh.Open("COPY.BIN"), 0);
  ASSERT_EQ(fresh.Write("copy"), 0);
  ASSERT_EQ(fresh.SetModified(946684800), 0);  // 2000-01-01 00:00:00 UTC
  ASSERT_EQ(fresh.CommitNew(), 0);
  EXPECT_EQ(ReadFileBytes(dir.path() / "COPY.BIN"), "copy");
  struct stat st {};
  ASSERT_EQ(stat((dir.path() / "COPY.BIN").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 946684800);

  AtomicReplace late;
  ASSERT_EQ(late.Open("COPY.BIN"), 0);
  ASSERT_EQ(late.Write("later"), 0);
  EXPECT_EQ(late.CommitNew(), -kDosAccessDenied);
  EXPECT_EQ(ReadFileBytes(dir.path() / "COPY.BIN"), "copy");
  EXPECT_EQ(EntryCount(dir.path()), 1);
}

}  // namespace

namespace {

// A process number that no process has any more.
pid_t DeadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Temporaries a killed run left beside the file (in any case) go when the file is next
// replaced; names of a live process, of other files, without the number pair, or that are not
// plain files stay.
TEST(AtomicReplaceTest, StaleTemporariesOfTheSameFileGoWhenItIsNextReplaced) {
  TempDir dir;
  const std::string dead = std::to_string(DeadPid());
  const std::string live = std::to_string(getppid());
  const struct {
    std::string name;
    bool stays;
  } cases[] = {
      {".LIST.TXT." + dead + ".0", false},
      {".LIST.TXT." + dead + ".17", false},
      {".LIST.TXT." + live + ".0", true},
      {".LIST.TXT." + dead, true},
      {".LIST.TXT.x" + dead + ".0", true},
      {".list.txt." + dead + ".0", false},
      {".OTHER.TXT." + dead + ".0", true},
      {"LIST.TXT." + dead + ".0", true},
  };
  for (const auto& c : cases) WriteFileBytes(dir.path() / c.name, "left");
  fs::create_directory(dir.path() / (".LIST.TXT." + dead + ".5"));
  AtomicReplace out;
  ASSERT_EQ(out.Open("LIST.TXT"), 0);
  ASSERT_EQ(out.Write("new"), 0);
  ASSERT_EQ(out.Commit(), 0);
  EXPECT_EQ(ReadFileBytes(dir.path() / "LIST.TXT"), "new");
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), c.stays) << c.name;
  EXPECT_TRUE(fs::is_directory(dir.path() / (".LIST.TXT." + dead + ".5")));

  // The directory was looked through once: the other file's leftover goes at its own replace.
  AtomicReplace other;
  ASSERT_EQ(other.Open("OTHER.TXT"), 0);
  ASSERT_EQ(other.Commit(), 0);
  EXPECT_FALSE(fs::exists(dir.path() / (".OTHER.TXT." + dead + ".0")));
}

}  // namespace
