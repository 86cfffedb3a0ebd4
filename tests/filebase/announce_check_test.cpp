#include "filebase/announce_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_util.h"
#include "filebase/area_list_state.h"
#include "foundation/area_records.h"
#include "foundation/dates.h"
#include "foundation/file_entry.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "support/fresh_context.h"
#include "support/packed_stamp.h"

namespace {

namespace fs = std::filesystem;

// 2020-01-02 03:04:06 UTC (an even second: a packed stamp keeps it).
constexpr int64_t kT0 = 1577934246;

void AddFile(const Installation& inst, const std::string& rel, int64_t t) {
  inst.Write(rel, "data");
  timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (inst.dir() / rel).c_str(), times, 0), 0) << rel;
}

// An index from the real kordex: AAA.ZIP first, ZZZ.ZIP last, README.TXT twice (at kT0 in
// one area, 100 seconds later in the other).
std::string MakeIndex(const Installation& inst, bool with_areas = true) {
  inst.Write("TABULON.CFG", "MAXAREAFILE AREAS.BBS\r\n");
  if (!with_areas) {
    inst.Write("AREAS.BBS", "% no areas\r\n");
  } else {
    inst.Write("AREAS.BBS",
               "AREA ONE\r\nDOWNLOAD ONE\r\nEND AREA\r\n"
               "AREA TWO\r\nDOWNLOAD TWO\r\nEND AREA\r\n");
    for (const char* f : {"AAA.ZIP", "MID.ZIP", "README.TXT", "ZZZ.ZIP"})
      AddFile(inst, std::string("ONE/") + f, kT0);
    inst.Write("ONE/FILES.BBS", "AAA.ZIP a\r\nMID.ZIP m\r\nREADME.TXT r\r\nZZZ.ZIP z\r\n");
    AddFile(inst, "TWO/README.TXT", kT0 + 100);
    inst.Write("TWO/FILES.BBS", "README.TXT the other\r\n");
  }
  RunResult r = inst.Run("kordex", {});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return (inst.dir() / "TBNANNO.IDX").string();
}

struct Entry {
  std::string name;
  int64_t time = kT0;
  int32_t size = 100;
  bool comment = false;
};

class AnnounceCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestSettings().start_unix_time = CurrentUnixTime();
    area_ = NewAreaRec(areas_);
    area_->tag = "NEW";
  }

  // The area's entries, in this order in both lists.
  void Entries(const std::vector<Entry>& entries) {
    AreaListState& list = lists_;
    list.entries.clear();
    list.name_order.clear();
    for (const Entry& wanted : entries) {
      auto e = std::make_unique<FileEntryRec>();
      e->file_name = wanted.name;
      e->size = wanted.size;
      e->is_comment = wanted.comment;
      e->stamp = StampOf(wanted.time);
      list.name_order.push_back(e.get());
      list.entries.push_back(std::move(e));
    }
  }
  // The marks left, one character per entry.
  std::string Marks() const {
    std::string out;
    for (const auto& e : lists_.entries) out += e->announce_candidate ? '1' : '0';
    return out;
  }

  // The check for the fixture's area against the configured index.
  uint8_t Check(int64_t age, const AnnounceEntryTest& takes) {
    return CheckAnnounceIndex(index_, lists_, TestSettings().announce_index_path, area_, age,
                              TestSettings().start_unix_time, takes);
  }

  AreaFileState areas_;
  AreaRec* area_ = nullptr;
  AreaListState lists_;  // the area's lists
  AnnounceIndexCache index_;  // the index as the test's run read it
};

bool TakeAll(const FileEntryRec&) { return true; }

TEST_F(AnnounceCheckTest, AgainstTheIndexKordexWrote) {
  Installation inst({"kordex"});
  TestSettings().announce_index_path = MakeIndex(inst);
  struct Case {
    Entry entry;
    bool announced;
  };
  const Case cases[] = {
      {{"AAA.ZIP", kT0 + 2}, true},   // the index holds it older: first record
      {{"AAA.ZIP", kT0}, false},      // the same date
      {{"AAA.ZIP", kT0 - 2}, false},  // the index holds it newer
      {{"ZZZ.ZIP", kT0}, false},      // last record
      {{"ZZZ.ZIP", kT0 + 2}, true},
      {{"MID.ZIP", kT0 + 2}, true},
      {{"README.TXT", kT0 + 50}, false},  // one record older, one newer
      {{"README.TXT", kT0 + 100}, false},
      {{"README.TXT", kT0 + 102}, true},  // newer than both
      {{"README", kT0}, true},            // not in the index
      {{"README.TX", kT0}, true},
      {{"NEWFILE.ZIP", kT0 - 86400 * 365}, true},
  };
  for (const Case& c : cases) {
    Entries({c.entry});
    EXPECT_EQ(Check(0, TakeAll), c.announced ? 1 : 0)
        << c.entry.name << " " << c.entry.time;
    EXPECT_EQ(Marks(), c.announced ? "1" : "0") << c.entry.name;
  }
  // The result is any entry left marked.
  Entries({{"AAA.ZIP"}, {"NEWFILE.ZIP"}, {"ZZZ.ZIP"}});
  EXPECT_EQ(Check(0, TakeAll), 1);
  EXPECT_EQ(Marks(), "010");
  EXPECT_TRUE(CapturedLog().empty());
}

TEST_F(AnnounceCheckTest, CandidatesAndAgeLimit) {
  Installation inst({"kordex"});
  TestSettings().announce_index_path = MakeIndex(inst, false);
  EXPECT_EQ(fs::file_size(TestSettings().announce_index_path), 0u);
  const int64_t now = CurrentUnixTime();
  // An empty index announces every candidate; what is never a candidate stays unmarked.
  Entries({{"A.ZIP", kT0},
           {"OFF.ZIP", kT0, 0},
           {"-", kT0, 100, true},
           {"FUTURE.ZIP", now + 86400 * 3},
           {"LONGNAME1.ZIP", kT0},
           {"LEFTOUT.ZIP", kT0},
           {"B.ZIP", now - 86400 * 5}});
  const AnnounceEntryTest takes = [](const FileEntryRec& e) {
    return e.file_name != "LEFTOUT.ZIP";
  };
  struct Case {
    uint32_t days;
    std::string marks;
  };
  const Case cases[] = {
      {0, "1000001"},                         // no age limit: the 2020 file is a candidate
      {10, "0000001"},                        // only the file of five days ago
      {3, "0000000"},     {2000, "0000001"},  // about five and a half years
      {30000, "1000001"},  // days x 86400 above 32 bits is still an age, not "no limit"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(AnnounceAgeOfDays(c.days), takes), c.marks != "0000000") << c.days;
    EXPECT_EQ(Marks(), c.marks) << c.days;
  }
}

TEST_F(AnnounceCheckTest, NothingCheckedWithoutAReadableIndex) {
  Installation inst({"kordex"});
  const std::string good = MakeIndex(inst);
  const std::string missing = (inst.dir() / "NONE.IDX").string();
  const std::string directory = (inst.dir() / "DIR.IDX").string();
  fs::create_directory(directory);
  struct Case {
    std::string path;
    uint8_t area_type;
    std::string log;
  };
  const Case cases[] = {
      {"", 0, ""},              // disabled at the start of the run
      {good, kAreaTypeCd, ""},  // a CD area announces nothing
      {missing, 0, "! Can't open index (" + missing + ")"},
      {directory, 0, "! Can't open index (" + directory + ")"},  // cannot be read
  };
  for (const Case& c : cases) {
    CapturedLog().clear();
    index_ = AnnounceIndexCache{};
    TestSettings().announce_index_path = c.path;
    area_->type = c.area_type;
    Entries({{"NEWFILE.ZIP"}});
    EXPECT_EQ(Check(0, TakeAll), 0) << c.path;
    EXPECT_EQ(Marks(), "0") << c.path;
    EXPECT_EQ(CapturedLog(), c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log});
  }
}

TEST_F(AnnounceCheckTest, IndexIsReadOncePerRun) {
  Installation inst({"kordex"});
  const std::string path = MakeIndex(inst);
  // A short record at the end is left out; the whole records are searched.
  const std::string bytes = ReadFileBytes(path);
  WriteFileBytes(path, bytes + std::string("AAA.Z", 5));
  TestSettings().announce_index_path = path;
  Entries({{"AAA.ZIP"}, {"ZZZ.ZIP", kT0 + 2}});
  EXPECT_EQ(Check(0, TakeAll), 1);
  EXPECT_EQ(Marks(), "01");
  // The index of the run stays in memory.
  fs::remove(path);
  EXPECT_EQ(Check(0, TakeAll), 1);
  EXPECT_EQ(Marks(), "01");
  EXPECT_TRUE(CapturedLog().empty());
}

// The described search, one record read per step and the neighbours of the same name walked,
// over indexes of few names, sorted and not: the index in memory gives the same answers. The
// names include the first and the last of the order, a name of all 12 bytes (no terminator in
// its record) and a name that differs from another only in case.
TEST_F(AnnounceCheckTest, SameAnswersAsTheDescribedSearch) {
  TempDir dir;
  const std::string path = (dir.path() / "TBNANNO.IDX").string();
  TestSettings().announce_index_path = path;
  const char* const names[] = {"0",  "A",     "A.ZIP",        "ABCDEFGH.ZIP", "B.ZIP",
                               "BB", "C.TXT", "ZZZZZZZZ.ZZZ", "a.zip"};
  const auto name_count = static_cast<uint32_t>(std::size(names));
  uint32_t seed = 777;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 60; ++round) {
    std::vector<AnnounceIndexRec> recs;
    for (int i = 0, n = static_cast<int>(next() % 14); i < n; ++i)
      recs.push_back(
          MakeIndexRec(names[next() % name_count], static_cast<uint32_t>(kT0 + next() % 5)));
    if (round % 2 == 0)
      std::stable_sort(recs.begin(), recs.end(),
                       [](const auto& a, const auto& b) { return CompareEntryNames(a, b) < 0; });
    std::string bytes;
    for (const auto& r : recs) bytes.append(reinterpret_cast<const char*>(r.bytes.data()), 16);
    WriteFileBytes(path, bytes);
    index_ = AnnounceIndexCache{};
    std::vector<Entry> entries;
    std::string expected;
    for (const char* name : names) {
      for (int64_t t = kT0 - 2; t <= kT0 + 6; t += 2) {
        entries.push_back({name, t});
        // The model.
        bool stays = true;
        int64_t lo = 0, hi = static_cast<int64_t>(recs.size()) - 1;
        const uint32_t time = static_cast<uint32_t>(t);
        while (lo <= hi) {
          const int64_t mid = (lo + hi) / 2;
          std::string rec_name;
          const uint32_t rec_time = AnnounceRecName(recs[mid], rec_name);
          const int c = CompareFileNames(name, rec_name);
          if (c > 0) {
            lo = mid + 1;
          } else if (c < 0) {
            hi = mid - 1;
          } else {
            stays = time > rec_time;
            for (int64_t j = mid - 1; stays && j >= 0; --j) {
              if (AnnounceRecName(recs[j], rec_name) >= time && rec_name == name) stays = false;
              if (rec_name != name) break;
            }
            for (std::size_t j = mid + 1; stays && j < recs.size(); ++j) {
              if (AnnounceRecName(recs[j], rec_name) >= time && rec_name == name) stays = false;
              if (rec_name != name) break;
            }
            break;
          }
        }
        expected += stays ? '1' : '0';
      }
    }
    Entries(entries);
    Check(0, TakeAll);
    ASSERT_EQ(Marks(), expected) << "round " << round;
  }
}

}  // namespace
