/*
 * Runs the disk helpers on real files in a temporary directory. DOS-style names, with backslashes
 * and upper case, must find entries whose spelling on disk differs, and writing through such a
 * name must not rename or duplicate the entry. The relative names in the tests resolve against the
 * temporary directory.
 */
#include "glyphed/glyph_disk.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace {

TEST(GlyphDisk, UpperCaseNamesFindTheFiles) {
  TempDir dir;
  WriteFileBytes(dir.path() / "Fonts" / "big.fnt", "x");
  // Combines a drive prefix, both kinds of separator and the wrong case in one path.
  EXPECT_TRUE(RegularFileExists("C:" + dir.str() + "/FONTS\\BIG.FNT"));
  EXPECT_TRUE(RegularFileExists("FONTS\\BIG.FNT"));
  EXPECT_FALSE(RegularFileExists("FONTS"));
  ASSERT_TRUE(ReplaceFileContents("FONTS\\BIG.FNT", "new"));
  EXPECT_EQ(ReadFileBytes(dir.path() / "Fonts" / "big.fnt"), "new");  // the old spelling kept
  // Nothing matches this name in any case, so the new file takes the spelling given.
  ASSERT_TRUE(ReplaceFileContents("FONTS\\NEW.FNT", "n"));
  EXPECT_EQ(ReadFileBytes(dir.path() / "Fonts" / "NEW.FNT"), "n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "Fonts"),
                          std::filesystem::directory_iterator()),
            2);  // no temporary file left behind
  // Through a symbolic link the linked file is replaced and the link stays.
  std::filesystem::create_symlink("Fonts/big.fnt", dir.path() / "LINK.FNT");
  ASSERT_TRUE(ReplaceFileContents("LINK.FNT", "linked"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "LINK.FNT"));
  EXPECT_EQ(ReadFileBytes(dir.path() / "Fonts" / "big.fnt"), "linked");
}

TEST(GlyphDisk, ListingAndDirectoryChanges) {
  TempDir dir;
  WriteFileBytes(dir.path() / "b.fnt", "1");
  WriteFileBytes(dir.path() / "A.FNT", "12");
  WriteFileBytes(dir.path() / "c.txt", "x");
  WriteFileBytes(dir.path() / ".hidden.fnt", "x");
  WriteFileBytes(dir.path() / "Sub" / "x", "x");
  WriteFileBytes(dir.path() / ".dotdir" / "x", "x");
  std::filesystem::create_directory(dir.path() / "Locked");
  std::filesystem::permissions(dir.path() / "Locked", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // The mask matches regardless of case, while .hidden.fnt stays out although its ending fits.
  auto files = ListCurrentDirectory("*.FNT", false);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "A.FNT");
  EXPECT_EQ(files[0].size, 2u);
  EXPECT_EQ(files[1].name, "b.fnt");
  auto dirs = ListCurrentDirectory("*.*", true);
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_EQ(dirs[0].name, "..");
  EXPECT_EQ(dirs[1].name, "Locked");  // no write permission: listed all the same
  EXPECT_EQ(dirs[2].name, "Sub");
  EXPECT_TRUE(ChangeDirectory("SUB"));
  std::string here = CurrentDirectoryText();
  // SUB was requested, but the reported path carries the spelling found on disk.
  EXPECT_EQ(here.substr(here.size() - 4), "\\Sub");
  EXPECT_FALSE(ChangeDirectory("NOPE"));
}

}  // namespace
