// The unit test program: every test starts from a fresh run context, so the whole set runs in
// one process in any order (--gtest_shuffle) as well as one test per process.
#include <gtest/gtest.h>

#include "support/fresh_context.h"

namespace {

class FreshContextPerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { FreshContext(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshContextPerTest);
  return RUN_ALL_TESTS();
}
