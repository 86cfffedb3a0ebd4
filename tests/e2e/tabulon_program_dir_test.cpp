// The program's directory is where it was started from, also through a relative path.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/e2e_util.h"

TEST(TabulonProgramDir, RelativeStartFindsItsDirectory) {
  Installation inst(std::vector<std::string>{});
  std::filesystem::create_directories(inst.dir() / "bin");
  std::filesystem::create_symlink(std::filesystem::path(TABULON_BIN_DIR) / "tabulon",
                                  inst.dir() / "bin" / "tabulon");
  inst.Write("bin/TABULON.CFG", "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\n");
  inst.Write("bin/AREAS.BBS", "");
  RunResult r = inst.Run("bin/tabulon", {});
  EXPECT_NE(r.exit_code, 237) << "the busy file was looked for in the wrong folder";
  EXPECT_NE(r.exit_code, 251);
  EXPECT_TRUE(inst.Exists("bin/TABULON.LOG"));
  EXPECT_FALSE(inst.Exists("bin/TABULON.BSY"));
  EXPECT_NE(inst.Read("bin/TABULON.LOG").find("End (Exitcode "), std::string::npos);
}
