#include "foundation/record_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/file_entry.h"

namespace {

// Places of several record sizes: distinct, aligned, not overlapping, across more than one
// block; a freed place is the next one taken; the blocks but the first go back with the last
// record.
TEST(RecordPool, HandsOutDistinctAlignedPlacesAndReusesThem) {
  struct Case {
    std::size_t size, alignment;
  };
  for (const Case c : {Case{1, 1}, Case{48, 8}, Case{88, 8}, Case{40, 16}, Case{3000, 8}}) {
    RecordPool pool(c.size, c.alignment);
    EXPECT_GE(pool.PlaceSize(), c.size);
    EXPECT_EQ(pool.PlaceSize() % c.alignment, 0u);
    std::vector<void*> places;
    std::set<std::uintptr_t> starts;
    for (int i = 0; i < 5000; ++i) {
      void* p = pool.Take();
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % c.alignment, 0u);
      ASSERT_TRUE(starts.insert(reinterpret_cast<std::uintptr_t>(p)).second);
      std::memset(p, i & 0xFF, c.size);  // the whole place is writable
      places.push_back(p);
    }
    // No two places overlap: each lies at least a place apart from the next.
    for (auto it = starts.begin(); std::next(it) != starts.end(); ++it)
      ASSERT_GE(*std::next(it) - *it, pool.PlaceSize());
    EXPECT_GT(pool.BlockCount(), 1u);
    EXPECT_EQ(pool.LiveCount(), 5000u);

    pool.Give(places[17]);
    EXPECT_EQ(pool.Take(), places[17]);
    for (void* p : places) pool.Give(p);
    EXPECT_EQ(pool.LiveCount(), 0u);
    EXPECT_EQ(pool.BlockCount(), 1u);
    void* again = pool.Take();
    EXPECT_NE(again, nullptr);
    pool.Give(again);
  }
}

// The records of an area's lists take their places from the pools of their types.
TEST(RecordPool, EntryAndDirectoryRecordsComeFromTheirPools) {
  const std::size_t entries_before = PoolFor<FileEntryRec>().LiveCount();
  const std::size_t files_before = PoolFor<DirEntryRec>().LiveCount();
  {
    std::vector<std::unique_ptr<FileEntryRec>> entries;
    std::vector<std::unique_ptr<DirEntryRec>> files;
    for (int i = 0; i < 3; ++i) {
      entries.push_back(std::make_unique<FileEntryRec>());
      entries.back()->file_name = "FILE" + std::to_string(i) + ".ZIP";
      files.push_back(std::make_unique<DirEntryRec>());
      files.back()->directory = "\\A LONG DIRECTORY NAME\\";
    }
    EXPECT_EQ(PoolFor<FileEntryRec>().LiveCount(), entries_before + 3);
    EXPECT_EQ(PoolFor<DirEntryRec>().LiveCount(), files_before + 3);
    EXPECT_EQ(entries[2]->file_name, "FILE2.ZIP");
    EXPECT_EQ(files[1]->directory, "\\A LONG DIRECTORY NAME\\");
  }
  EXPECT_EQ(PoolFor<FileEntryRec>().LiveCount(), entries_before);
  EXPECT_EQ(PoolFor<DirEntryRec>().LiveCount(), files_before);
}

}  // namespace
