#include "kordex/announce_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <random>

#include "test_util.h"

namespace {

TEST(AnnounceIndexTest, RecordLayout) {
  AnnounceIndexRec full = MakeIndexRec("ABCDEFGH.ZIP", 0x01020304u);
  const uint8_t expected[16] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',
                                '.', 'Z', 'I', 'P', 4, 3, 2, 1};
  EXPECT_EQ(0, std::memcmp(full.bytes.data(), expected, 16));
  EXPECT_EQ(IndexRecName(full), "ABCDEFGH.ZIP");  // no terminator inside 12 bytes
  AnnounceIndexRec shorter = MakeIndexRec("A.B", 7);
  EXPECT_EQ(IndexRecName(shorter), "A.B");
  for (int i = 3; i < 12; ++i) EXPECT_EQ(shorter.bytes[i], 0) << i;
  EXPECT_EQ(IndexRecTime(shorter), 7u);
}

TEST(AnnounceIndexTest, NameOrder) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"AB.ZIP", "ABC.ARJ", -1},       // shorter base first
      {"README", "README.TXT", -1},    // no extension first
      {"README.", "README", 1},        // the rest keeps its dot: two names, as on the disk
      {"A.ZIP", "A.ZIP", 0},
      {"B.A", "A.Z", 1},               // bases decide before extensions
      {"A-B.ZIP", "A.ZIP", 1},         // '-' (2Dh) after the end of base "A"
      {"\x80.ZIP", "Z.ZIP", 1},        // bytes compare unsigned
      {"A.B.C", "A.B", 1},             // split at the first dot: "B.C" after "B"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareEntryNames(MakeIndexRec(c.a, 1), MakeIndexRec(c.b, 2)), c.expected)
        << c.a << " vs " << c.b;
    EXPECT_EQ(CompareEntryNames(MakeIndexRec(c.b, 1), MakeIndexRec(c.a, 2)), -c.expected);
  }
}

// The sorted linked list as it is described: a new record goes in front when it is at or
// before the head, else after the last node it is not less than, the search starting at the
// node inserted last when the new one is not less than it.
std::vector<AnnounceIndexRec> LinkedListOrder(const std::vector<AnnounceIndexRec>& input,
                                              bool dupe_check) {
  std::list<AnnounceIndexRec> list;
  auto last = list.end();
  for (const AnnounceIndexRec& rec : input) {
    if (dupe_check) {
      bool equal = false;
      for (const AnnounceIndexRec& have : list) equal = equal || EntriesEqual(have, rec);
      if (equal) continue;
    }
    if (list.empty() || CompareEntryNames(rec, list.front()) <= 0) {
      list.push_front(rec);
      last = list.begin();
      continue;
    }
    auto at = (last != list.end() && CompareEntryNames(rec, *last) >= 0) ? last : list.begin();
    while (std::next(at) != list.end() && CompareEntryNames(rec, *std::next(at)) >= 0) ++at;
    last = list.insert(std::next(at), rec);
  }
  return {list.begin(), list.end()};
}

TEST(AnnounceIndexTest, OrderAmongEqualNamesMatchesTheLinkedList) {
  std::mt19937 random(7);
  const char* names[] = {"A.ZIP", "A.ZIP", "B", "B.ARJ", "README", "README.", "C.TXT", "AA"};
  for (int round = 0; round < 200; ++round) {
    std::vector<AnnounceIndexRec> input;
    int n = 1 + static_cast<int>(random() % 30);
    for (int i = 0; i < n; ++i)
      input.push_back(MakeIndexRec(names[random() % 8], static_cast<uint32_t>(random() % 3)));
    for (bool dupe : {false, true}) {
      AnnounceIndexList list;
      for (const AnnounceIndexRec& rec : input) list.Add(rec, dupe);
      std::vector<AnnounceIndexRec> want = LinkedListOrder(input, dupe);
      list.Sort();
      ASSERT_EQ(list.Count(), want.size());
      for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_TRUE(EntriesEqual(list.At(i), want[i])) << "round " << round << " at " << i;
    }
  }
}

TEST(AnnounceIndexTest, EqualHeadGoesInFrontLaterEqualsBehind) {
  AnnounceIndexList list;
  list.Add(MakeIndexRec("B", 1), false);
  list.Add(MakeIndexRec("B", 2), false);  // at the head: in front
  list.Add(MakeIndexRec("A", 3), false);
  list.Add(MakeIndexRec("B", 4), false);  // not at the head: behind the other Bs
  std::vector<uint32_t> times;
  list.Sort();
  for (std::size_t i = 0; i < list.Count(); ++i) times.push_back(IndexRecTime(list.At(i)));
  EXPECT_EQ(times, (std::vector<uint32_t>{3, 2, 1, 4}));
}

TEST(AnnounceIndexTest, WriterReplacesTheIndexOnlyOnCommit) {
  TempDir dir;
  WriteFileBytes(dir.path() / "TBNANNO.IDX", "old index");
  AnnounceIndexList recs;
  recs.Add(MakeIndexRec("B.ZIP", 2), false);
  recs.Add(MakeIndexRec("A.ZIP", 1), false);
  recs.Sort();
  {
    IndexFileWriter writer;
    ASSERT_EQ(writer.Create("TBNANNO.IDX"), 0);
    ASSERT_EQ(writer.Write(recs), 0);
    // Not committed (as after a failed write): the old index stays, nothing is left behind.
  }
  EXPECT_EQ(ReadFileBytes("TBNANNO.IDX"), "old index");
  EXPECT_FALSE(std::filesystem::exists("TBNANNO.$$$"));
  auto entries = [&] {
    return std::distance(std::filesystem::directory_iterator(dir.path()),
                         std::filesystem::directory_iterator());
  };
  EXPECT_EQ(entries(), 1);  // no temporary file of any name left

  IndexFileWriter writer;
  ASSERT_EQ(writer.Create("TBNANNO.IDX"), 0);
  ASSERT_EQ(writer.Write(recs), 0);
  ASSERT_EQ(writer.Close(), 0);
  ASSERT_EQ(writer.Commit(), 0);
  std::string bytes = ReadFileBytes("TBNANNO.IDX");
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(bytes.substr(0, 5), "A.ZIP");
  EXPECT_EQ(bytes.substr(16, 5), "B.ZIP");
  EXPECT_FALSE(std::filesystem::exists("TBNANNO.$$$"));
  EXPECT_EQ(entries(), 1);
}

TEST(AnnounceIndexTest, WriterReportsACreateFailure) {
  TempDir dir;
  IndexFileWriter writer;
  EXPECT_LT(writer.Create("NODIR/TBNANNO.IDX"), 0);
}

}  // namespace
