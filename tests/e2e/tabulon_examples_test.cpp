// The sample file base: a run reads and checks every area's list and logs what it finds.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/e2e_util.h"

TEST(TabulonExamples, RunChecksEveryAreaAndLogsItsFindings) {
  Installation inst({"tabulon"});
  std::filesystem::copy(std::filesystem::path(TABULON_SOURCE_DIR) / "examples", inst.dir(),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  for (const char* line : {"Processing area TOOLS.ARCHIVE", "Processing area TOOLS.EDITORS",
                           "Processing area UPLOADS",
                           "Duplicate entry (TINYED.ZIP) in area TOOLS.EDITORS ignored",
                           "Add orphan file ORPHAN.TXT (35 Bytes) to Area UPLOADS",
                           "End (Exitcode 0)"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_FALSE(inst.Exists("TABULON.BSY"));
}
