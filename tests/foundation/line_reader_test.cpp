#include "foundation/line_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/line_breaks.h"
#include "test_util.h"

namespace {

struct Read {
  std::vector<std::string> lines;
  std::vector<uint32_t> offsets;
};

// Every line of the top reader with the offset after it, up to the end of the file.
Read ReadAll(LineReaderStackRec& st) {
  Read r;
  std::string text;
  uint32_t off;
  while ((off = ReadRawLine(st, text)) != 0) {
    r.lines.push_back(text);
    r.offsets.push_back(off);
    if (r.lines.size() > 100000) break;  // a reader that never ends
  }
  EXPECT_EQ(text, "");
  return r;
}

Read ReadFile(const std::string& bytes) {
  WriteHere("T.TXT", bytes);
  LineReaderStackRec st;
  int32_t size = OpenLineReader(st, "T.TXT");
  EXPECT_EQ(size, static_cast<int32_t>(bytes.size()));
  Read r = ReadAll(st);
  EXPECT_EQ(CloseLineReader(st), 0);
  EXPECT_EQ(st.depth, 0);
  return r;
}

TEST(LineReader, LineEndsReadAlike) {
  TempDir dir;
  const std::vector<std::string> want = {"ONE", "", "TWO  \tX", "LAST"};
  for (const char* brk : {"\r\n", "\r", "\n"}) {
    std::string bytes;
    for (const auto& l : want) bytes += l + brk;
    Read r = ReadFile(bytes);
    EXPECT_EQ(r.lines, want) << "break " << int(brk[0]) << " " << std::strlen(brk);
    ASSERT_EQ(r.offsets.size(), 4u);
    EXPECT_EQ(r.offsets[0], 3 + std::strlen(brk));
    EXPECT_EQ(r.offsets.back(), bytes.size());
  }
  // A stray CR in an LF file ends one line; it does not merge the lines before it.
  EXPECT_EQ(ReadFile("A\nB\rC\nD").lines, (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST(LineReader, EmptyFileAndLastLineWithoutBreak) {
  TempDir dir;
  EXPECT_TRUE(ReadFile("").lines.empty());
  Read r = ReadFile("X\r\nNO BREAK");
  EXPECT_EQ(r.lines, (std::vector<std::string>{"X", "NO BREAK"}));
  EXPECT_EQ(r.offsets.back(), 11u);
}

TEST(LineReader, MissingFileOrFullStackLeavesTheStackAlone) {
  TempDir dir;
  LineReaderStackRec st;
  EXPECT_EQ(OpenLineReader(st, "NOPE.TXT"), -2);
  EXPECT_EQ(st.depth, 0);
  WriteHere("A.TXT", "A\r\n");
  for (int i = 0; i < kMaxLineReaders; ++i) ASSERT_EQ(OpenLineReader(st, "A.TXT"), 3);
  EXPECT_EQ(OpenLineReader(st, "A.TXT"), -4);  // "Too many open files"
  EXPECT_EQ(st.depth, kMaxLineReaders);
  while (st.depth > 0) CloseLineReader(st);
}

// Lines of the given lengths, CR LF after each.
std::string Lines(const std::vector<std::size_t>& lengths, std::vector<std::string>& want) {
  std::string bytes;
  char c = 'a';
  for (std::size_t n : lengths) {
    std::string line(n, c);
    c = c == 'z' ? 'a' : static_cast<char>(c + 1);
    bytes += line + "\r\n";
    want.push_back(line.substr(0, 255));
  }
  return bytes;
}

TEST(LineReader, LongLinesLoseTheirTailEvenAcrossRefills) {
  TempDir dir;
  std::vector<std::string> want;
  // 300 within the first window; 1000 straddling the first window's end; 20000 over several
  // windows; then ordinary lines again.
  std::vector<std::size_t> lengths = {10, 300};
  for (int i = 0; i < 27; ++i) lengths.push_back(250);
  lengths.insert(lengths.end(), {1000, 5, 20000, 7, 255, 3});
  std::string bytes = Lines(lengths, want);
  Read r = ReadFile(bytes);
  EXPECT_EQ(r.lines, want);
  EXPECT_EQ(r.offsets.back(), bytes.size());
}

TEST(LineReader, BreakSplitAtTheWindowEnd) {
  TempDir dir;
  for (std::size_t last : {254u, 255u, 256u}) {
    // Filler lines so that the line of `last` characters starts at offset 7937: its CR (or its
    // first characters beyond 255) end the first 8192-byte window.
    std::vector<std::string> want;
    std::vector<std::size_t> lengths;
    for (int i = 0; i < 31; ++i) lengths.push_back(250);  // 31 * 252 = 7812
    lengths.push_back(123);                              // 7812 + 125 = 7937
    lengths.push_back(last);
    lengths.push_back(4);
    std::string bytes = Lines(lengths, want);
    Read r = ReadFile(bytes);
    EXPECT_EQ(r.lines, want) << last;
    ASSERT_EQ(r.offsets.size(), want.size());
    EXPECT_EQ(r.offsets[32], 7937 + last + 2) << last;
  }
}

TEST(LineReader, SeekAndStack) {
  TempDir dir;
  WriteHere("A.TXT", "A1\r\nA2\r\nA3\r\n");
  WriteHere("B.TXT", "B1\nB2\n");
  LineReaderStackRec st;
  ASSERT_EQ(OpenLineReader(st, "A.TXT"), 12);
  std::string text;
  EXPECT_EQ(ReadRawLine(st, text), 4u);
  ASSERT_EQ(OpenLineReader(st, "B.TXT"), 6);
  EXPECT_EQ(ReadAll(st).lines, (std::vector<std::string>{"B1", "B2"}));
  EXPECT_EQ(CloseLineReader(st), 0);
  EXPECT_EQ(ReadRawLine(st, text), 8u);  // the outer reader goes on where it was
  EXPECT_EQ(text, "A2");
  SeekLineReader(st, 0);
  EXPECT_EQ(ReadAll(st).lines, (std::vector<std::string>{"A1", "A2", "A3"}));
  SeekLineReader(st, 4);
  EXPECT_EQ(ReadAll(st).lines, (std::vector<std::string>{"A2", "A3"}));
  EXPECT_EQ(CloseLineReader(st), 0);
}

TEST(LineReader, ReadCleanLineSkipsAndCounts) {
  TempDir dir;
  WriteHere("C.CFG", "; header\r\n\r\n\tKEY\t\"a;b\" ; note\r\n   \r\nNEXT\r\n; tail\r\n");
  LineReaderStackRec st;
  ASSERT_GT(OpenLineReader(st, "C.CFG"), 0);
  std::string text;
  uint32_t offset = 99;
  int32_t lines = 0;
  EXPECT_EQ(ReadCleanLine(st, text, kConfigComment, offset, lines), 0);
  EXPECT_EQ(text, "KEY \"a;b\"");
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(offset, 31u);
  EXPECT_EQ(ReadCleanLine(st, text, kConfigComment, offset, lines), 0);
  EXPECT_EQ(text, "NEXT");
  EXPECT_EQ(lines, 5);
  EXPECT_EQ(ReadCleanLine(st, text, kConfigComment, offset, lines), -1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(lines, 6);
  CloseLineReader(st);
}

}  // namespace
