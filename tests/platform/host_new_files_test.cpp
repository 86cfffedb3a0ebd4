/*
 * Checks that the exclusive create and the rename refuse an existing target with a negated DOS
 * error code, and that DOS paths find host files whatever their case.
 */
#include "platform/host_new_files.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dos_errors.h"
#include "test_util.h"

namespace {

// Neither the exclusive create nor the rename touches a file that is there, in any case.
TEST(HostNewFiles, NeverReplaceAnExistingFile) {
  TempDir dir;
  WriteFileBytes(dir.path() / "out" / "tb000001.pkt", "waiting");
  EXPECT_EQ(HostCreateNew("OUT\\TB000001.PKT"), -kDosFileExists);
  EXPECT_EQ(HostCreateNew("OUT\\tb000001.pkt"), -kDosFileExists);
  EXPECT_EQ(HostCreateNew("NODIR\\TB000002.TMP"), -kDosPathNotFound);

  int fd = HostCreateNew("OUT\\TB000002.TMP");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, "new", 3), 3);
  close(fd);
  EXPECT_EQ(HostRenameNoReplace("OUT\\TB000002.TMP", "OUT\\TB000001.PKT"), -kDosFileExists);
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "tb000001.pkt"), "waiting");
  EXPECT_EQ(HostRenameNoReplace("OUT\\TB000002.TMP", "OUT\\TB000002.PKT"), 0);
  // A name that is new on the disk keeps the case it was asked for, though it lands in the
  // lower-case directory.
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "TB000002.PKT"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "TB000002.TMP"));
  // The successful rename took this source away, so a second try finds nothing.
  EXPECT_EQ(HostRenameNoReplace("OUT\\TB000002.TMP", "OUT\\TB000003.PKT"), -kDosFileNotFound);
}

}  // namespace
