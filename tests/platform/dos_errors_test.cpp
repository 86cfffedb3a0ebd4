/*
 * Checks a table of errno values against the DOS error codes they map to.
 */
#include "platform/dos_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(DosErrors, MapsErrno) {
  struct Case {
    int err;
    // Only ENOENT is tried both ways: false gives 2, true gives 3, while ENOTDIR gives 3 even with
    // false.
    bool dir_missing;
    int dos;
  } cases[] = {
      {ENOENT, false, 2}, {ENOENT, true, 3},  {ENOTDIR, false, 3}, {EMFILE, false, 4},
      {ENFILE, false, 4}, {EACCES, false, 5}, {EPERM, false, 5},   {EROFS, false, 5},
      {EISDIR, false, 5}, {EBADF, false, 6},  {EXDEV, false, 17},  {ENOSPC, false, 39},
      {EIO, false, kDosUnknownError},         {EEXIST, false, kDosUnknownError},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err, c.dir_missing), c.dos) << c.err;
}
