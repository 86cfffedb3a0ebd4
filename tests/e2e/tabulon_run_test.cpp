// The real tabulon program run on the sample file base of the repository.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/e2e_util.h"

namespace {

namespace fs = std::filesystem;

// Copies the sample file base (without the demo script) into the installation.
void CopySample(const Installation& inst) {
  const fs::path sample = fs::path(TABULON_SOURCE_DIR) / "examples";
  for (const auto& entry : fs::recursive_directory_iterator(sample)) {
    if (!entry.is_regular_file() || entry.path().filename() == "run-demo.sh") continue;
    inst.Write(fs::relative(entry.path(), sample).string(), ReadFileBytes(entry.path()));
  }
}

TEST(TabulonRunTest, SampleFileBaseRunsToTheEnd) {
  Installation inst;
  CopySample(inst);
  RunResult r = inst.Run("tabulon", {});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  // The run leaves neither its busy file nor its description store behind.
  EXPECT_FALSE(inst.Exists("TABULON.BSY"));
  EXPECT_FALSE(inst.Exists("!TBN!.!!!"));
  // The lists of the areas are still there.
  EXPECT_TRUE(inst.Exists("FILES/ARCHIVE/FILES.BBS"));
}

}  // namespace
