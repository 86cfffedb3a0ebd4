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
  // The HTML index: the division's line in the base page links to its page of areas.
  ASSERT_TRUE(inst.Exists("WWW/INDEX.HTM"));
  ASSERT_TRUE(inst.Exists("WWW/IDX1.HTM"));
  const std::string index = inst.Read("WWW/INDEX.HTM");
  EXPECT_NE(index.find("<a href=\"IDX1.HTM\">TOOLS</a>"), std::string::npos) << index;
  EXPECT_NE(inst.Read("WWW/IDX1.HTM").find("<li>EDITORS: Text editors</li>"), std::string::npos);
  EXPECT_EQ(index.substr(index.size() - 9), "</html>\r\n");
}
