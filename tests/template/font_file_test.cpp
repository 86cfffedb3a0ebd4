/*
 * Checks how a font goes between memory and disk as a 27-byte header followed by one byte per
 * cell, for 65 glyphs of width times height cells. TempDir makes a fresh directory the current
 * one, so the tests can pass bare file names to the loader and the writer. Expected bytes and
 * offsets are written out as literals, so a changed file layout fails here even if reading and
 * writing still agree with each other.
 */
#include "template/font_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <vector>

#include "glyphed/glyph_disk.h"
#include "support/byte_strings.h"
#include "test_util.h"

namespace {

// Builds a whole file image: the encoded header, then as many zero cells as header.size says. For
// 5 x 3 that is 27 + 975 = 1002 bytes.
std::string NewFontImage(int width, int height, const char* name) {
  FontFileHeader header = NewFontHeader(name, width, height);
  return EncodeFontHeader(header) + std::string(header.size, '\0');
}

TEST(FontFile, NewFiveByThreeFontIsByteExact) {
  TempDir dir;
  FontFileHeader header = NewFontHeader("big", 5, 3);
  // The buffer has room for larger fonts, while this one uses 5 * 3 * 65 = 975 bytes of it. The
  // file size of 1002 shows that header.size, not the capacity, limits what is written.
  std::vector<uint8_t> cells(kFontDataCapacity, 0);
  ASSERT_TRUE(WriteFontFileSafely("BIG.FNT", header, cells.data()));
  std::string file = ReadFileBytes("BIG.FNT");
  ASSERT_EQ(file.size(), 1002u);
  // Numbers are little-endian: D2 00 at offset 7 is version 210, and CF 03 at offset 25 is 3 * 256
  // + 207 = 975. The name at offset 17 is upper-cased and padded with blanks to 8 bytes.
  EXPECT_EQ(file.substr(0, 27),
            Bytes({0x54, 0x61, 0x62, 0x75, 0x6C, 0x6F, 0x6E, 0xD2, 0x00, 0x46, 0x6F, 0x6E, 0x74,
                   0x05, 0x00, 0x03, 0x00, 0x42, 0x49, 0x47, 0x20, 0x20, 0x20, 0x20, 0x20, 0xCF,
                   0x03}));
  EXPECT_EQ(file.substr(27), std::string(975, '\0'));
}

// FF 0F is 4095 = 9 * 7 * 65. The offset 529 is 27 + 33 * 15 + 1 * 5 + 2: glyphs count from the
// blank, so 'A' has index 33, and rows and columns count from 0.
TEST(FontFile, SizesAndCellOffsets) {
  EXPECT_EQ(EncodeFontHeader(NewFontHeader("X", 9, 7)).substr(25), Bytes({0xFF, 0x0F}));
  EXPECT_EQ(FontCellCount(9, 7), 4095u);
  EXPECT_EQ(FontCellCount(7, 4), 1820u);
  // 'A', row 1, column 2 of a 5 x 3 font lies at file offset 529.
  EXPECT_EQ(kFontHeaderSize + FontCellOffset(5, 3, 'A', 1, 2), 529u);
}

TEST(FontFile, CellCharactersAndPlaceholders) {
  EXPECT_EQ(FontCellChar(0), 0xB0);
  EXPECT_EQ(FontCellChar(1), 0x20);
  EXPECT_EQ(FontCellChar(2), 0xDB);
  EXPECT_EQ(FontCellChar(12), 0xDA);
  EXPECT_EQ(FontCellChar(31), 0xCB);
  EXPECT_EQ(FontCellChar(41), 0xC5);
  EXPECT_EQ(FontCellChar(51), 0xCE);
  EXPECT_EQ(FontCellChar(52), 0xB0);  // no character: it looks like an empty cell
  EXPECT_EQ(FontCellChar(255), 0xB0);
  for (int v = 0; v < kFontCellValueCount; ++v)
    EXPECT_EQ(IsPlaceholderCell(v), FontCellChar(v) == '.') << v;
}

TEST(FontFile, SaveAndLoadRoundTripKeepsHeaderVerbatim) {
  TempDir dir;
  // A foreign header (old version, other magic) is written back as it was read.
  std::string image = NewFontImage(7, 4, "ROUND");
  image[0] = 'X';
  image[7] = static_cast<char>(200);
  // i % 52 runs through 0 to 51, so the comparison covers more than zero cells and stays below 52,
  // the first value past the table.
  for (std::size_t i = 27; i < image.size(); ++i) image[i] = static_cast<char>(i % 52);
  WriteFileBytes(dir.path() / "round.fnt", image);

  FontFileHeader header;
  std::vector<uint8_t> cells(kFontDataCapacity, 0);
  ASSERT_EQ(LoadFontImage("ROUND.FNT", kEditorFontRules, header, cells.data()), FontLoadResult::kOk);
  EXPECT_EQ(header.width, 7);
  EXPECT_EQ(header.version, 200);
  EXPECT_EQ(FontHeaderName(header), "ROUND   ");
  ASSERT_TRUE(WriteFontFileSafely("ROUND.FNT", header, cells.data()));
  EXPECT_EQ(ReadFileBytes(dir.path() / "round.fnt"), image);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ROUND.FNT"));  // the existing case is kept
}

TEST(FontFile, LoaderRefusesBrokenFiles) {
  TempDir dir;
  std::string good = NewFontImage(5, 3, "OK");
  struct Case {
    const char* what;
    std::string image;
    FontCheckRules rules;
    FontLoadResult expected;
  };
  // Overwrites bytes in a copy of the good image and keeps its length. Offset 13 is the width, 15
  // the height, 25 the size, and the cells begin at 27.
  auto with = [&](std::size_t offset, std::string bytes) {
    std::string image = good;
    image.replace(offset, bytes.size(), bytes);
    return image;
  };
  const FontCheckRules strict{true, false};
  // CE 03 is 974 and D0 03 is 976, one either side of the right 975. When the file has the extra
  // byte too, the strict rules accept the larger size, while the editor rules want the exact one.
  std::vector<Case> cases = {
      {"empty", "", kEditorFontRules, FontLoadResult::kShortHeader},
      {"short header", good.substr(0, 26), kEditorFontRules, FontLoadResult::kShortHeader},
      {"width 4", with(13, Bytes({4, 0})), kEditorFontRules, FontLoadResult::kBadSize},
      {"width 12", with(13, Bytes({12, 0})), kEditorFontRules, FontLoadResult::kBadSize},
      {"height 2", with(15, Bytes({2, 0})), kEditorFontRules, FontLoadResult::kBadSize},
      {"height 8", with(15, Bytes({8, 0})), kEditorFontRules, FontLoadResult::kBadSize},
      {"size off by one", with(25, Bytes({0xCE, 0x03})), kEditorFontRules, FontLoadResult::kBadSize},
      {"size huge", with(25, Bytes({0xFF, 0xFF})), kEditorFontRules, FontLoadResult::kBadSize},
      {"short cells", good.substr(0, 1001), kEditorFontRules, FontLoadResult::kShortData},
      // The editor loads a cell past the table (another program's file); Tabulon refuses it.
      {"cell past the table, editor", with(500, Bytes({52})), kEditorFontRules, FontLoadResult::kOk},
      {"cell 255, editor", with(1001, Bytes({255})), kEditorFontRules, FontLoadResult::kOk},
      {"cell past the table, strict", with(500, Bytes({52})), strict, FontLoadResult::kBadCell},
      {"cell 255, strict", with(1001, Bytes({255})), strict, FontLoadResult::kBadCell},
      {"wrong magic, editor", with(0, "Xabulon"), kEditorFontRules, FontLoadResult::kOk},
      {"wrong magic, strict", with(0, "Xabulon"), strict, FontLoadResult::kBadIdentity},
      {"wrong kind, strict", with(9, "Fonx"), strict, FontLoadResult::kBadIdentity},
      {"old version, strict", with(7, Bytes({200, 0})), strict, FontLoadResult::kOldVersion},
      {"other version, strict", with(7, Bytes({211, 0})), strict, FontLoadResult::kBadVersion},
      {"larger size, strict", with(25, Bytes({0xD0, 0x03})) + std::string(1, '\0'), strict,
       FontLoadResult::kOk},
      {"larger size, editor", with(25, Bytes({0xD0, 0x03})) + std::string(1, '\0'),
       kEditorFontRules, FontLoadResult::kBadSize},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir.path() / "T.FNT", c.image);
    FontFileHeader header;
    // The AAh fill shows whether a refused load wrote to the caller's buffer. This covers kBadCell
    // too, so cells must be checked before they are handed over.
    std::vector<uint8_t> cells(kFontDataCapacity, 0xAA);
    EXPECT_EQ(LoadFontImage("T.FNT", c.rules, header, cells.data()), c.expected) << c.what;
    if (c.expected != FontLoadResult::kOk) {
      EXPECT_EQ(cells[0], 0xAA) << c.what;  // untouched
    }
  }
  FontFileHeader header;
  std::vector<uint8_t> cells(kFontDataCapacity, 0);
  EXPECT_EQ(LoadFontImage("MISSING.FNT", kEditorFontRules, header, cells.data()),
            FontLoadResult::kUnreadable);
  std::filesystem::create_directory(dir.path() / "DIR.FNT");
  EXPECT_EQ(LoadFontImage("DIR.FNT", kEditorFontRules, header, cells.data()),
            FontLoadResult::kUnreadable);
}

TEST(FontFile, FailedSaveLeavesTheOldFile) {
  TempDir dir;
  std::string old = NewFontImage(5, 3, "OLD");
  WriteFileBytes(dir.path() / "sub" / "OLD.FNT", old);
  FontFileHeader header = NewFontHeader("NEW", 9, 7);
  std::vector<uint8_t> cells(kFontDataCapacity, 1);
  // A file size limit makes the write fail part-way, for every user.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges. The new font
  // needs 27 + 4095 = 4122 bytes and passes the limit of 100; with SIGXFSZ ignored, that write
  // returns an error instead of killing the process.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = WriteFontFileSafely("SUB\\OLD.FNT", header, cells.data());
  // Put back before the checks, since the limit holds for the whole process and would also hit
  // files written later.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFileBytes(dir.path() / "sub" / "OLD.FNT"), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "sub"),
                          std::filesystem::directory_iterator()),
            1);  // the temporary file is gone
  // A missing directory makes the save fail; the writer must not create it.
  EXPECT_FALSE(WriteFontFileSafely("NODIR\\NEW.FNT", header, cells.data()));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NODIR"));
}

}  // namespace
