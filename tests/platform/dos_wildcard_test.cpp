/*
 * Runs mask and name pairs through the DOS wildcard matcher, then checks wildcard detection on two
 * texts.
 */
#include "platform/dos_wildcard.h"

#include <gtest/gtest.h>

TEST(DosWildcard, Matches) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},     {"*.*", "readme.txt", true},  {"*.*", "A.B.C", true},
      {"*", "README.TXT", true},   {"*.ZIP", "file.zip", true},  {"*.ZIP", "FILE.ARJ", false},
      {"*.ZIP", "FILE.ZIPX", false}, {"???.ZIP", "FILE.ZIP", false}, {"????.ZIP", "FiLe.Zip", true},
      {"FILE?.*", "FILE1", true},  {"README.*", "README", true}, {"*.", "README", true},
      {"*.", "README.TXT", false}, {"A*C", "ABXC", true},        {"A*C", "ABXD", false},
      {"FILES.BBS", "files.bbs", true}, {"*.*", "", false},       {"*", "", false},
      {"*.*", ".X", true},         {"*", "A.B.C", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchDosWildcard(c.mask, c.name), c.match) << c.mask << " " << c.name;
  }
  EXPECT_TRUE(HasDosWildcards("A?.ZIP"));
  EXPECT_FALSE(HasDosWildcards("FILES.BBS"));
}
