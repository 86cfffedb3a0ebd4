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

// Two installations side by side whose folders differ only in case: each run uses its own
// configuration, log and busy file, whichever of the two is started.
TEST(TabulonProgramDir, FolderThatDiffersOnlyInCaseIsNeverTaken) {
  for (const std::string started : {"inst", "Inst"}) {
    Installation inst(std::vector<std::string>{});
    for (const std::string folder : {"inst", "Inst"}) {
      std::filesystem::create_directories(inst.dir() / folder);
      std::filesystem::create_symlink(std::filesystem::path(TABULON_BIN_DIR) / "tabulon",
                                      inst.dir() / folder / "tabulon");
      inst.Write(folder + "/TABULON.CFG",
                 "LOGFILE RUN.LOG\r\nMAXAREAFILE AREAS.BBS\r\n");
      inst.Write(folder + "/AREAS.BBS", "");
    }
    const std::string other = started == "inst" ? "Inst" : "inst";
    RunResult r = inst.Run((inst.dir() / started / "tabulon").string(), {});
    EXPECT_NE(r.exit_code, 251) << started;
    EXPECT_TRUE(inst.Exists(started + "/RUN.LOG")) << started;
    EXPECT_FALSE(inst.Exists(other + "/RUN.LOG")) << started;
    EXPECT_FALSE(inst.Exists(other + "/TABULON.BSY")) << started;
  }
}
