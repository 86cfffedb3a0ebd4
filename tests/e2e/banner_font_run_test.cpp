// LOADFONT in a real tabulon run: a font that cannot be used stops the run while the
// configuration is read.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/e2e_util.h"

namespace {

TEST(BannerFontRunTest, LoadFontRefusals) {
  const std::string good =
      ReadFileBytes(std::filesystem::path(TABULON_SOURCE_DIR) / "examples" / "BIG.FNT");
  ASSERT_EQ(good.size(), 1002u);
  std::string old_version = good, other_magic = good;
  old_version[7] = static_cast<char>(200);
  other_magic[0] = 'X';
  struct Case {
    const char* what;
    std::string font;  // empty: no font file
    int exit_code;
    const char* log_line;
  };
  const Case cases[] = {
      {"old version", old_version, 245, "Old Fontversion"},
      {"other magic", other_magic, 244, "Invalid Fontfile"},
      {"missing file", "", 244, "Invalid Fontfile"},
      {"short cells", good.substr(0, 600), 244, "Invalid Fontfile"},
  };
  for (const Case& c : cases) {
    Installation inst;
    inst.Write("TABULON.CFG", "LOGFILE TABULON.LOG\r\nLOADFONT big.fnt\r\n");
    if (!c.font.empty()) inst.Write("BIG.FNT", c.font);
    RunResult r = inst.Run("tabulon", {});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what << r.out << r.err;
    EXPECT_NE(inst.Read("TABULON.LOG").find(c.log_line), std::string::npos) << c.what;
  }
}

}  // namespace
