#include "filebase/list_block_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace {

std::vector<std::string> ReadAllLines(const std::string& bytes) {
  WriteFileBytes(std::filesystem::current_path() / "LIST.BBS", bytes);
  ListBlockReader reader;
  EXPECT_TRUE(reader.Open("LIST.BBS"));
  std::vector<std::string> lines;
  std::string text;
  while (reader.NextLine(text)) lines.push_back(text);
  return lines;
}

TEST(ListBlockReaderTest, ListReaderLines) {
  TempDir dir;
  // The colour header up to the last 16h 05h CR LF of the first block is skipped.
  EXPECT_EQ(ReadAllLines("HEAD\x16\x05\r\nMORE\x16\x05\r\nA.ZIP x\r\n\r\nB.ZIP"),
            (std::vector<std::string>{"A.ZIP x", "", "B.ZIP"}));
  EXPECT_EQ(ReadAllLines("A\nB\rC\r\nD"), (std::vector<std::string>{"A", "B", "C", "D"}));
  // Only the whole marker ends the header: a 16h alone, or the marker cut short by the end of
  // the list, behind the last whole one stays in the lines.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"HEAD\x16\x05\r\n", {}},
      {"\x16\x05\r\nA.ZIP\r\n\x16x\r\n", {"A.ZIP", "\x16x"}},
      {"H\x16\x05\r\nA.ZIP\r\nB.ZIP \x16\x05\r", {"A.ZIP", "B.ZIP \x16\x05"}},
      {"A.ZIP\x16\x05\nB.ZIP\r\n", {"A.ZIP\x16\x05", "B.ZIP"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAllLines(c.bytes), c.lines) << c.bytes;

  // A header marker is looked for in the first 32767 bytes alone, also in a list read whole.
  const std::string lines(40000, '-');
  EXPECT_EQ(ReadAllLines("H\x16\x05\r\n" + lines + "\r\nX\x16\x05\r\nA.ZIP"),
            (std::vector<std::string>{lines.substr(0, kListLinePrefix), "X\x16\x05", "A.ZIP"}));

  // Lines over block ends (in a list over 1 MiB, read in blocks; a smaller one is read whole):
  // a CR LF split by a refill is one break, and a line longer than a block comes back once, by
  // its first bytes.
  for (const std::size_t size : {std::size_t{3} * kListBlockSize, std::size_t{1} << 20}) {
    std::string big;
    std::vector<std::string> want;
    for (int i = 0; big.size() < size; ++i) {
      std::string line =
          "F" + std::to_string(i) + ".ZIP " + std::string(static_cast<std::size_t>(i % 97), 'd');
      big += line + "\r\n";
      want.push_back(line);
    }
    std::string huge = "H.ZIP " + std::string(40000, 'x');
    big += huge + "\r\nLAST.ZIP\r\n";
    want.push_back(huge.substr(0, kListLinePrefix));
    want.push_back("LAST.ZIP");
    EXPECT_EQ(ReadAllLines(big), want) << size;
  }
}

// Sizes and offsets are 64-bit: a list just over 4 GiB (sparse: a hole of zero bytes between
// its first line and its last) is read to its end, not as its size modulo 2^32.
TEST(ListBlockReaderTest, ListAboveFourGiBIsReadToItsEnd) {
  TempDir dir;
  constexpr std::uintmax_t kFourGiB = std::uintmax_t{1} << 32;
  const std::string tail = "\r\nB.ZIP second\r\n";
  WriteSparseFile(dir.path() / "LIST.BBS", "A.ZIP first\r\n", kFourGiB, tail);
  ListBlockReader reader;
  ASSERT_TRUE(reader.Open("LIST.BBS"));
  EXPECT_EQ(reader.Size(), kFourGiB + tail.size());
  std::vector<std::string> lines;
  std::string text;
  while (reader.NextLine(text)) lines.push_back(text);
  EXPECT_EQ(lines, (std::vector<std::string>{"A.ZIP first", std::string(kListLinePrefix, '\0'),
                                             "B.ZIP second"}));
  EXPECT_EQ(reader.Position(), reader.Size());
  // The progress bar's 32-bit figures are scaled alike: the end shows as the end.
  EXPECT_EQ(reader.ProgressDone(), reader.ProgressTotal());
  EXPECT_GT(reader.ProgressTotal(), 0u);
}

}  // namespace
