/*
 * Writes one line to a log on disk at a fixed time and compares the whole file byte for byte.
 */
#include "kordex/kordex_services.h"

#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "services/log_file.h"
#include "test_util.h"

namespace {

TEST(KordexLogTest, ControlBytesOfAMessageBecomeQuestionMarks) {
  TempDir dir;
  const DateTimeRec fixed{1999, 3, 5, 7, 8, 9};
  FixLogTimeForTests(&fixed);
  Settings cfg;
  InitKordexServicesUnit(cfg);
  cfg.log_file_name = "KORDEX.LOG";
  ASSERT_EQ(OpenKordexLogFile(cfg, false), 0);
  // A raw newline would split the entry into two log lines; bytes above 7Fh, such as C0h, pass
  // unchanged.
  WriteKordexLogLine('&', "A.ZIP\n+ forged \x1B[5m\x07\x7F \xC0\xC4");
  CloseLogFile(-1);
  FixLogTimeForTests(nullptr);
  EXPECT_EQ(ReadFileBytes(dir.path() / "KORDEX.LOG"),
            "& 05 Mar 07:08:09 KRDX A.ZIP?+ forged ?[5m?? \xC0\xC4\r\n");
  LogState().tag = " TBN3 ";
}

}  // namespace
