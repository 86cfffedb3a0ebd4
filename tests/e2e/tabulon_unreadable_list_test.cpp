// A FILES.BBS that is there but cannot be read is reported and left as it is: no orphans are
// added for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/e2e_util.h"

// A run needs one output list.
const std::string kList = "FILELIST ALL.TXT ALL All files\r\nEND FILELIST\r\n";

TEST(TabulonUnreadableList, IsLoggedAndLeftAlone) {
  Installation inst({"tabulon"});
  inst.Write("TABULON.CFG",
             "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\nAUTOADDFILES AREA * *.*\r\n" + kList);
  inst.Write("AREAS.BBS", "AREA LOCKED\r\n  DOWNLOAD FILES\r\nEND AREA\r\n");
  inst.Write("FILES/NEW.ZIP", "an unlisted file");
  // A directory in the place of the list: opening it as a file fails with "access denied".
  std::filesystem::create_directories(inst.dir() / "FILES" / "FILES.BBS");
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  EXPECT_NE(log.find("Can't open file (FILES\\FILES.BBS), Rc: 5"), std::string::npos) << log;
  EXPECT_EQ(log.find("orphan"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_directory(inst.dir() / "FILES" / "FILES.BBS"));
}

TEST(TabulonUnreadableList, MissingListIsReported) {
  Installation inst({"tabulon"});
  inst.Write("TABULON.CFG", std::string("LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\n") + kList);
  inst.Write("AREAS.BBS", "AREA NOLIST\r\n  DOWNLOAD FILES\r\nEND AREA\r\n");
  std::filesystem::create_directories(inst.dir() / "FILES");
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(inst.Read("TABULON.LOG").find("Can't open file (FILES\\FILES.BBS), Rc: 2"),
            std::string::npos);
}
