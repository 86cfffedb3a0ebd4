#include "platform/host_named_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_errors.h"
#include "test_util.h"

namespace {

// The descriptor is in blocking mode (it was opened without waiting) and open for `access`.
void ExpectBlockingWithAccess(int fd, HostAccess access) {
  const int flags = fcntl(fd, F_GETFL);
  ASSERT_GE(flags, 0);
  EXPECT_EQ(flags & O_NONBLOCK, 0);
  const int wanted = access == HostAccess::kRead    ? O_RDONLY
                     : access == HostAccess::kWrite ? O_WRONLY
                                                    : O_RDWR;
  EXPECT_EQ(flags & O_ACCMODE, wanted);
}

// Only regular files are opened, and an open never waits: a named pipe without a writer, a
// device or a directory is refused at once as "access denied".
TEST(HostFilesTest, OnlyRegularFilesAreOpenedAndNothingWaits) {
  TempDir dir;
  WriteFileBytes(dir.path() / "PLAIN.TXT", "x");
  ASSERT_EQ(mkfifo((dir.path() / "PIPE.TXT").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "DIR.TXT");
  struct Case {
    const char* name;
    HostAccess access;
    bool opens;
  } cases[] = {
      {"PLAIN.TXT", HostAccess::kRead, true},     {"PLAIN.TXT", HostAccess::kReadWrite, true},
      {"PIPE.TXT", HostAccess::kRead, false},     {"PIPE.TXT", HostAccess::kWrite, false},
      {"PIPE.TXT", HostAccess::kReadWrite, false}, {"DIR.TXT", HostAccess::kRead, false},
      {"\\dev\\null", HostAccess::kRead, false},
  };
  for (const Case& c : cases) {
    int fd = HostOpenExisting(c.name, c.access);
    if (c.opens) {
      EXPECT_GE(fd, 0) << c.name;
      ExpectBlockingWithAccess(fd, c.access);
      close(fd);
    } else {
      EXPECT_EQ(fd, -kDosAccessDenied) << c.name;
    }
  }
  EXPECT_TRUE(HostIsRegularFile("plain.txt"));
  EXPECT_FALSE(HostIsRegularFile("PIPE.TXT"));
  // A file made anew is also kept, in blocking mode and open as asked.
  for (const HostAccess access : {HostAccess::kWrite, HostAccess::kReadWrite}) {
    const int fd = HostDeleteAndCreate("MADE.TXT", access);
    ASSERT_GE(fd, 0);
    ExpectBlockingWithAccess(fd, access);
    close(fd);
  }
}

}  // namespace
