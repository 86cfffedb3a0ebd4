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

// About 160 bytes a text: 1,000 texts stay in memory, 8,000 outgrow it (1 MiB) and go to the file.
constexpr int kTextsInMemory = 1000;
constexpr int kTextsInFile = 8000;

// The texts come back whole wherever they lie: in memory (a small store), in the store file and
// in the block not yet written (a large one), in memory without a store file, and in memory
// after the file refused a write. The file holds the texts only once the store outgrew memory.
TEST(DescStore, EveryTextReadsBackWhereverItLies) {
  struct Case {
    const char* label;
    StoreFile file;
    int texts = kTextsInMemory;
  } cases[] = {
      {"a small store, held in memory", StoreFile::kWritable},
      {"a store too large for memory", StoreFile::kWritable, kTextsInFile},
      {"no store file", StoreFile::kNone},
      {"a store file that refuses writes", StoreFile::kRefusesWrites, kTextsInFile},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> texts = SampleTexts(c.texts);
    std::string all;
    for (const std::string& t : texts) all += t;
    TempDir dir;
    DosFile& file = DescStoreFile();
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
      EXPECT_EQ(ReadFileBytes(kDescStoreName), c.texts == kTextsInFile ? all : "") << c.label;
    }
    StoreReset();
  }
}

// The store file stays open from one area to the next: after a reset the texts of the next
// area read back as written, whether the area before left more bytes in the file or fewer or
// none, and nothing the file held before the reset is read.
TEST(DescStore, TheFileKeptOpenServesTheNextAreaAlone) {
  TempDir dir;
  DosFile& file = DescStoreFile();
  ASSERT_EQ(DeleteAndCreateFile(file, kDescStoreName, kModeReadWrite), 0);
  const struct {
    const char* label;
    int before, after;
  } cases[] = {{"a larger area before", 3000, 600},
               {"a smaller area before", 300, 1200},
               {"a larger area in the file before", 12000, kTextsInFile},
               {"a smaller area in the file before", kTextsInFile, 12000},
               {"an area in the file before one in memory", 12000, kTextsInMemory},
               {"an area in memory before one in the file", kTextsInMemory, kTextsInFile}};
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
// yet written or across the two, also right after the old text was read (and read ahead); in a
// store held in memory alike, which never writes the file.
TEST(DescStore, OverwrittenTextsReadBackNew) {
  for (const int count : {kTextsInFile, kTextsInMemory}) {
    const std::string store = count == kTextsInFile ? "in the file: " : "in memory: ";
    TempDir dir;
    DosFile& file = DescStoreFile();
    ASSERT_EQ(DeleteAndCreateFile(file, kDescStoreName, kModeReadWrite), 0);
    StoreReset();
    std::vector<Placed> placed = AppendAll(SampleTexts(count));
    const uint32_t end = StorePosition();
    StoreFlush();
    StoreAppend(std::string(500, 'p'));  // lies behind the file's end, in memory
    const uint32_t in_file = end;
    struct Case {
      const char* label;
      uint32_t offset;
      std::size_t size;
    } cases[] = {
        {"an early text", placed[10].offset, 40},
        {"a late text", placed[900].offset, 25},
        {"behind the flushed end", in_file + 100, 50},
        {"across the flushed end", in_file - 20, 60},
    };
    std::string model = StoreRead(0, StorePosition());
    for (const Case& c : cases) {
      // Read the surroundings first, so the block read ahead holds the old bytes.
      StoreRead(c.offset > 30 ? c.offset - 30 : 0, 30);
      StoreRead(c.offset, static_cast<uint32_t>(c.size));
      const std::string text(c.size, c.label[3]);
      StoreWriteAt(c.offset, text);
      model.replace(c.offset, c.size, text);
      EXPECT_EQ(StoreRead(c.offset, static_cast<uint32_t>(c.size)), text) << store << c.label;
      EXPECT_EQ(StoreRead(0, StorePosition()), model) << store << c.label;
    }
    StoreWriteAt(StorePosition() - 5, "0123456789");  // beyond the end: refused
    EXPECT_EQ(StoreRead(0, StorePosition()), model) << store;
    StoreFlush();
    CloseFileChecked(file);
    EXPECT_EQ(ReadFileBytes(kDescStoreName), count == kTextsInFile ? model : "") << store;
    StoreReset();
  }
}

}  // namespace
