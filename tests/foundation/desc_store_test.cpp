#include "foundation/desc_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/dos_files.h"
#include "foundation/file_base_state.h"
#include "test_util.h"

namespace {

// Texts of 1 to 300 bytes, about 150 KB per 1,000: several write blocks and read-ahead blocks.
std::vector<std::string> SampleTexts(int count = 1000) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    std::string text = "F" + std::to_string(i) + ".ZIP ";
    text.append(static_cast<std::size_t>(i * 37 % 300), static_cast<char>('a' + i % 26));
    texts.push_back(text + "\r\n");
  }
  return texts;
}

struct Placed {
  uint32_t offset;
  std::string text;
};

std::vector<Placed> AppendAll(const std::vector<std::string>& texts) {
  std::vector<Placed> placed;
  for (const std::string& text : texts) {
    placed.push_back({StorePosition(), text});
    StoreAppend(text);
  }
  return placed;
}

// Every text read back forwards, backwards and in a stride through the store.
void ExpectReadBack(const std::vector<Placed>& placed, const std::string& label) {
  for (const Placed& p : placed)
    ASSERT_EQ(StoreRead(p.offset, static_cast<uint32_t>(p.text.size())), p.text) << label;
  for (auto it = placed.rbegin(); it != placed.rend(); ++it)
    ASSERT_EQ(StoreRead(it->offset, static_cast<uint32_t>(it->text.size())), it->text) << label;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Placed& p = placed[i * 389 % placed.size()];
    ASSERT_EQ(StoreRead(p.offset, static_cast<uint32_t>(p.text.size())), p.text) << label;
  }
}

enum class StoreFile { kNone, kWritable, kRefusesWrites };

// The texts come back whole wherever they lie: in the store file, in the block not yet written,
// in memory without a store file, and in memory after the file refused a write.
TEST(DescStore, EveryTextReadsBackWhereverItLies) {
  struct Case {
    const char* label;
    StoreFile file;
    int texts = 1000;
  } cases[] = {
      {"store file", StoreFile::kWritable},
      {"a store file too large to be read whole", StoreFile::kWritable, 4000},
      {"no store file", StoreFile::kNone},
      {"a store file that refuses writes", StoreFile::kRefusesWrites},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> texts = SampleTexts(c.texts);
    std::string all;
    for (const std::string& t : texts) all += t;
    TempDir dir;
    DosFile& file = FileBaseRun().desc_store;
    if (c.file != StoreFile::kNone) {
      ASSERT_EQ(DeleteAndCreateFile(file, kDescStoreName, kModeReadWrite), 0);
      if (c.file == StoreFile::kRefusesWrites) {
        CloseFileChecked(file);
        ASSERT_EQ(OpenExistingFile(file, kDescStoreName, kModeRead), 0);
      }
    }
    StoreReset();
    const std::vector<Placed> placed = AppendAll(texts);
    ExpectReadBack(placed, c.label);
    StoreFlush();
    ExpectReadBack(placed, c.label);
    EXPECT_EQ(StorePosition(), all.size()) << c.label;
    EXPECT_EQ(StoreRead(0, StorePosition()), all) << c.label;
    EXPECT_EQ(StoreRead(StorePosition() - 3, 10), all.substr(all.size() - 3)) << c.label;
    EXPECT_EQ(StoreRead(StorePosition(), 10), "") << c.label;
    CloseFileChecked(file);
    if (c.file == StoreFile::kWritable) {
      EXPECT_EQ(ReadFileBytes(kDescStoreName), all);
    }
    StoreReset();
  }
}

// The store file stays open from one area to the next: after a reset the texts of the next
// area read back as written, whether the area before left more bytes in the file or fewer, and
// nothing the file held before the reset is read.
TEST(DescStore, TheFileKeptOpenServesTheNextAreaAlone) {
  TempDir dir;
  DosFile& file = FileBaseRun().desc_store;
  ASSERT_EQ(DeleteAndCreateFile(file, kDescStoreName, kModeReadWrite), 0);
  const struct {
    const char* label;
    int before, after;
  } cases[] = {{"a larger area before", 3000, 600}, {"a smaller area before", 300, 1200}};
  for (const auto& c : cases) {
    StoreReset();
    const std::vector<Placed> first = AppendAll(SampleTexts(c.before));
    StoreFlush();
    ExpectReadBack(first, c.label);
    StoreReset();
    std::vector<std::string> texts = SampleTexts(c.after);
    for (std::string& t : texts) t.front() = 'G';  // not the bytes the first area left there
    std::string all;
    for (const std::string& t : texts) all += t;
    const std::vector<Placed> second = AppendAll(texts);
    StoreFlush();
    ExpectReadBack(second, c.label);
    EXPECT_EQ(StoreRead(0, StorePosition()), all) << c.label;
    EXPECT_EQ(StoreRead(StorePosition() - 3, 10), all.substr(all.size() - 3)) << c.label;
  }
  CloseFileChecked(file);
  StoreReset();
}

// A text overwritten in place is read back new, whether it lies in the file, in the block not
// yet written or across the two, also right after the old text was read (and read ahead).
TEST(DescStore, OverwrittenTextsReadBackNew) {
  TempDir dir;
  DosFile& file = FileBaseRun().desc_store;
  ASSERT_EQ(DeleteAndCreateFile(file, kDescStoreName, kModeReadWrite), 0);
  StoreReset();
  std::vector<Placed> placed = AppendAll(SampleTexts());
  const uint32_t end = StorePosition();
  StoreFlush();
  StoreAppend(std::string(500, 'p'));  // lies behind the file's end, in memory
  const uint32_t in_file = end;
  struct Case {
    const char* label;
    uint32_t offset;
    std::size_t size;
  } cases[] = {
      {"in the file", placed[10].offset, 40},
      {"in the file, late", placed[900].offset, 25},
      {"in memory", in_file + 100, 50},
      {"across the file's end", in_file - 20, 60},
  };
  std::string model = StoreRead(0, StorePosition());
  for (const Case& c : cases) {
    // Read the surroundings first, so the block read ahead holds the old bytes.
    StoreRead(c.offset > 30 ? c.offset - 30 : 0, 30);
    StoreRead(c.offset, static_cast<uint32_t>(c.size));
    const std::string text(c.size, c.label[3]);
    StoreWriteAt(c.offset, text);
    model.replace(c.offset, c.size, text);
    EXPECT_EQ(StoreRead(c.offset, static_cast<uint32_t>(c.size)), text) << c.label;
    EXPECT_EQ(StoreRead(0, StorePosition()), model) << c.label;
  }
  StoreWriteAt(StorePosition() - 5, "0123456789");  // beyond the end: refused
  EXPECT_EQ(StoreRead(0, StorePosition()), model);
  StoreFlush();
  CloseFileChecked(file);
  EXPECT_EQ(ReadFileBytes(kDescStoreName), model);
  StoreReset();
}

}  // namespace
