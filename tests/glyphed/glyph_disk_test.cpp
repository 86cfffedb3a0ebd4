#include "glyphed/glyph_disk.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace {

TEST(GlyphDisk, DosMasks) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.FNT", "big.fnt", true},   {"*.FNT", "BIG.FNTX", false}, {"*.FNT", "BIG", false},
      {"*.*", "BIG", true},         {"*.*", "a.b.c", true},       {"B?G.FNT", "BIG.FNT", true},
      {"BIG?.FNT", "BIG.FNT", true}, {"B*", "BIG", true},         {"B*", "BIG.FNT", false},
      {"*.F?T", "x.fnt", true},     {"X.FNT", "Y.FNT", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DosMaskMatches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
}

TEST(GlyphDisk, PathsResolveWithoutRegardToCase) {
  TempDir dir;
  WriteFileBytes(dir.path() / "Fonts" / "big.fnt", "x");
  WriteFileBytes(dir.path() / "Fonts" / "BIG.fnt", "y");
  EXPECT_EQ(ResolveDosPath("FONTS\\BIG.FNT"), "Fonts/BIG.fnt");  // first in byte order
  EXPECT_EQ(ResolveDosPath("fonts/big.fnt"), "Fonts/big.fnt");   // the exact name wins
  EXPECT_EQ(ResolveDosPath("FONTS\\\\NEW.FNT"), "Fonts/NEW.FNT");
  std::string upper = "C:" + dir.str() + "/FONTS/BIG.FNT";
  EXPECT_EQ(ResolveDosPath(upper), dir.str() + "/Fonts/BIG.fnt");
}

TEST(GlyphDisk, ListingAndDirectoryChanges) {
  TempDir dir;
  WriteFileBytes(dir.path() / "b.fnt", "1");
  WriteFileBytes(dir.path() / "A.FNT", "12");
  WriteFileBytes(dir.path() / "c.txt", "x");
  WriteFileBytes(dir.path() / ".hidden.fnt", "x");
  WriteFileBytes(dir.path() / "Sub" / "x", "x");
  auto files = ListCurrentDirectory("*.FNT", false);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "A.FNT");
  EXPECT_EQ(files[0].size, 2u);
  EXPECT_EQ(files[1].name, "b.fnt");
  auto dirs = ListCurrentDirectory("*.*", true);
  ASSERT_EQ(dirs.size(), 2u);
  EXPECT_EQ(dirs[0].name, "..");
  EXPECT_EQ(dirs[1].name, "Sub");
  EXPECT_TRUE(ChangeDirectory("SUB"));
  EXPECT_EQ(CurrentDirectoryText().substr(CurrentDirectoryText().size() - 4), "\\Sub");
  EXPECT_FALSE(ChangeDirectory("NOPE"));
}

}  // namespace
