#include "platform/dir_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/atomic_replace.h"
#include "platform/dos_path.h"
#include "platform/host_named_files.h"
#include "platform/host_replace.h"
#include "platform/working_dir.h"
#include "test_util.h"

namespace {

// Out of the clock tick of the last change, so that a scan can be trusted.
void Settle() { usleep(40'000); }

// Runs `change` (plain system calls only) in a child process and waits for it to end.
void InAnotherProcess(const std::function<void()>& change) {
  const pid_t child = fork();
  if (child == 0) {
    change();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

std::vector<std::string> NamesOf(const DirListing& listing) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < listing.Size(); ++i) names.emplace_back(listing.NameAt(i));
  return names;
}

// The cached listing of the current directory beside a fresh scan of it.
void ExpectListingAsOnDisk(const char* when) {
  const auto cached = GetDirListing(".");
  ASSERT_TRUE(cached);
  const std::vector<std::string> kept = NamesOf(*cached);
  InvalidateDirCache();
  const auto fresh = GetDirListing(".");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(kept, NamesOf(*fresh)) << when;
}

int MakeFile(const char* name) {
  const int fd = HostDeleteAndCreate(name, HostAccess::kWrite);
  if (fd >= 0) close(fd);
  return fd < 0 ? fd : 0;
}

// The program's own changes of every kind, each followed by case-blind look-ups: the listing
// follows them without a scan, also right after one another and within a clock tick.
TEST(DirCache, OwnChangesKeepTheListingWithoutAScan) {
  TempDir dir;
  for (int i = 0; i < 50; ++i) WriteFileBytes(dir.path() / ("f" + std::to_string(i) + ".zip"), "");
  WriteFileBytes(dir.path() / "sub" / "old.txt", "old");
  WriteFileBytes(dir.path() / "list.txt", "list");
  Settle();
  InvalidateDirCache();
  ASSERT_EQ(HostPathOf("F1.ZIP"), "f1.zip");
  ASSERT_EQ(HostPathOf("SUB\\OLD.TXT"), "sub/old.txt");
  const long before = DirScanCount();

  const struct {
    const char* what;
    std::function<int()> change;
    const char* looked_up;
    const char* found;  // the host path the look-up gives afterwards
  } steps[] = {
      {"create", [] { return MakeFile("new.zip"); }, "NEW.ZIP", "new.zip"},
      {"delete", [] { return HostDelete("F2.ZIP"); }, "F2.ZIP", "F2.ZIP"},
      {"rename", [] { return HostRename("F3.ZIP", "Moved.Zip"); }, "MOVED.ZIP", "Moved.Zip"},
      {"move to another directory",
       [] { return HostMoveFile("F4.ZIP", "SUB\\four.zip", false); }, "SUB\\FOUR.ZIP",
       "sub/four.zip"},
      {"rename over",
       [] {
         const int rc = MakeFile("sub/fresh.txt");
         AtomicReplace out;  // written under a given name, renamed over the old file
         const int opened = rc < 0 ? rc : out.OpenAs("SUB\\OLD.TXT", "SUB\\FRESH.TXT");
         return opened < 0 ? opened : out.Commit();
       },
       "SUB\\FRESH.TXT", "sub/FRESH.TXT"},
      {"replace",
       [] {
         AtomicReplace out;
         const int rc = out.Open("LIST.TXT");
         return rc < 0 ? rc : out.Commit();
       },
       "LIST.TXT", "list.txt"},
      {"directory", [] { return HostMakeDir("newdir"); }, "NEWDIR", "newdir"},
  };
  for (const auto& step : steps) {
    ASSERT_EQ(step.change(), 0) << step.what;
    EXPECT_EQ(HostPathOf(step.looked_up), step.found) << step.what;
  }
  EXPECT_EQ(DirScanCount() - before, 0);
  ExpectListingAsOnDisk("after the own changes");
}

// Another process adds and removes files between two reads of a directory: the second read
// sees it, also when the program changed the same directory itself in between.
TEST(DirCache, ChangesByAnotherProcessBetweenTwoReadsAreSeen) {
  // The names the program changes are spelled as on the disk, so it looks at no listing first.
  const struct {
    const char* own_change;
    std::function<int()> change;  // made after the other process's change
  } cases[] = {
      {"none", [] { return 0; }},
      {"create", [] { return MakeFile("LIST.TXT"); }},
      {"delete", [] { return HostDelete("KEPT.ZIP"); }},
      {"rename", [] { return HostRename("KEPT.ZIP", "LIST.TXT"); }},
      {"rename over",
       [] {
         AtomicReplace out;  // written under a given name, renamed over the old file
         const int rc = out.OpenAs("LIST.TXT", "NEW.TXT");
         return rc < 0 ? rc : out.Commit();
       }},
      {"replace",
       [] {
         AtomicReplace out;
         const int rc = out.Open("LIST.TXT");
         return rc < 0 ? rc : out.Commit();
       }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    for (const char* name : {"gone.zip", "KEPT.ZIP", "LIST.TXT", "NEW.TXT"})
      WriteFileBytes(dir.path() / name, "");
    Settle();
    InvalidateDirCache();
    ASSERT_EQ(HostPathOf("GONE.ZIP"), "gone.zip");  // the first read
    ASSERT_EQ(HostPathOf("OTHER.ZIP"), "OTHER.ZIP");
    Settle();
    InAnotherProcess([] {
      unlink("gone.zip");
      close(open("other.zip", O_CREAT | O_WRONLY, 0644));
    });
    ASSERT_EQ(c.change(), 0) << c.own_change;
    // The second read.
    EXPECT_EQ(HostPathOf("OTHER.ZIP"), "other.zip") << c.own_change;
    const auto listing = GetDirListing(".");
    ASSERT_TRUE(listing);
    EXPECT_EQ(FindEntryNoCase(*listing, "GONE.ZIP"), "") << c.own_change;
    EXPECT_EQ(FindEntryNoCase(*listing, "other.zip"), "other.zip") << c.own_change;
  }
}

// A directory has one listing whatever path names it (relative, absolute, through a link),
// and a relative path names the directory it names after the program changes directory.
TEST(DirCache, ADirectoryIsKnownByItselfNotByThePathThatNamesIt) {
  TempDir dir;
  WriteFileBytes(dir.path() / "area" / "a.zip", "");
  WriteFileBytes(dir.path() / "work" / "area" / "w.zip", "");
  std::filesystem::create_directory_symlink("area", dir.path() / "link");
  Settle();
  InvalidateDirCache();
  const long before = DirScanCount();
  for (const std::string& path : {std::string("area"), std::string("./area/"), std::string("link"),
                                  dir.str() + "/area", dir.str() + "//link/."}) {
    const auto listing = GetDirListing(path);
    ASSERT_TRUE(listing) << path;
    EXPECT_EQ(NamesOf(*listing), std::vector<std::string>{"a.zip"}) << path;
  }
  EXPECT_EQ(DirScanCount() - before, 1);

  // An own change through one path is in the listing every path gives, without a scan.
  ASSERT_EQ(MakeFile("link\\B.ZIP"), 0);
  const auto changed = GetDirListing(dir.str() + "/area");
  ASSERT_TRUE(changed);
  EXPECT_EQ(NamesOf(*changed), (std::vector<std::string>{"a.zip", "B.ZIP"}));
  EXPECT_EQ(DirScanCount() - before, 1);

  ASSERT_TRUE(ChangeHostDirectory(dir.str() + "/work"));
  const auto other = GetDirListing("area");
  ASSERT_TRUE(other);
  EXPECT_EQ(NamesOf(*other), std::vector<std::string>{"w.zip"});
  EXPECT_FALSE(other->root);
  EXPECT_EQ(HostPathOf("AREA\\W.ZIP"), "area/w.zip");
  EXPECT_EQ(HostPathOf("AREA\\A.ZIP"), "area/A.ZIP");
  const auto root = GetDirListing("/");
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->root);
}

// The listings directory searches used go after an area; the others stay for the run.
TEST(DirCache, SearchedListingsGoAndOthersStay) {
  TempDir dir;
  WriteFileBytes(dir.path() / "area" / "a.zip", "");
  WriteFileBytes(dir.path() / "out" / "list.txt", "");
  Settle();
  InvalidateDirCache();
  int error = 0;
  ASSERT_TRUE(GetSearchListing("area", error));
  ASSERT_TRUE(GetDirListing("out"));
  long before = DirScanCount();
  DropSearchedDirListings();
  ASSERT_TRUE(GetDirListing("out"));
  EXPECT_EQ(DirScanCount() - before, 0);
  ASSERT_TRUE(GetDirListing("area"));
  EXPECT_EQ(DirScanCount() - before, 1);
  EXPECT_FALSE(GetSearchListing("missing", error));
  EXPECT_EQ(error, 3);  // path not found
}


// A directory whose names fill many blocks of the usual size (long names, some short) is
// listed whole, every name once, also when read in blocks that each hold only part of it, and
// so is an empty one: on the test's file system and on a memory file system (/dev/shm), which
// does not mark a directory's end in its last name.
TEST(DirCache, ALargeDirectoryIsListedWhole) {
  TempDir dir;
  ASSERT_EQ(mkdir("EMPTY", 0755), 0);
  const auto empty = GetDirListing("EMPTY");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Size(), 0u);

  std::string shm = "/dev/shm/tbtest.XXXXXX";
  ASSERT_NE(mkdtemp(shm.data()), nullptr) << "a memory file system at /dev/shm";
  struct RemoveShm {
    std::string path;
    ~RemoveShm() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } remove_shm{shm};

  for (const std::string& many : {std::string("MANY"), shm + "/MANY"}) {
    SCOPED_TRACE(many);
    ASSERT_EQ(mkdir(many.c_str(), 0755), 0);
    std::vector<std::string> made;
    for (int i = 0; i < 3000; ++i) {
      std::string name = "F" + std::to_string(100000 + i);
      if (i % 3 != 0) name += "." + std::string(120, static_cast<char>('a' + i % 26));
      const int fd = open((many + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      ASSERT_GE(fd, 0) << name;
      close(fd);
      made.push_back(name);
    }
    std::sort(made.begin(), made.end());
    InvalidateDirCache();
    const auto listing = GetDirListing(many);
    ASSERT_TRUE(listing);
    std::vector<std::string> listed = NamesOf(*listing);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, made);

    // Read in blocks sized for a directory that has since grown: a full block is not its end.
    const int fd = open(many.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    st.st_size = 0;
    const auto in_blocks = ReadDirListing(fd, many, st);
    close(fd);
    ASSERT_TRUE(in_blocks);
    listed = NamesOf(*in_blocks);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, made);
  }
}

}  // namespace
