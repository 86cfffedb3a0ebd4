#include "foundation/announce_index_rec.h"

#include <gtest/gtest.h>

#include "foundation/selection_matching.h"

namespace {

// Kordex sorts the index with the same comparison the announce check searches it with.
TEST(AnnounceIndexRecTest, IndexOrderIsTheFileNameOrder) {
  const char* const names[] = {"A",          "A.",           "A.ZIP",  "AB",
                               "AB.ZIP",     "A-B.ZIP",      "README", "README.",
                               "README.TXT", "ABCDEFGH.ZIP", "\x81.A", ".X"};
  for (const char* a : names)
    for (const char* b : names)
      EXPECT_EQ(CompareEntryNames(MakeIndexRec(a, 1), MakeIndexRec(b, 2)), CompareFileNames(a, b))
          << a << " / " << b;
  // Two empty names are equal, so the order stays strict for sorting.
  EXPECT_EQ(CompareEntryNames(MakeIndexRec("", 1), MakeIndexRec("", 2)), 0);
}

}  // namespace
