#include "filebase/tabulon_main.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "filebase/file_base_steps.h"
#include "foundation/program_hooks.h"
#include "foundation/run_state.h"

namespace {

std::vector<std::string> calls;

TEST(HeapHookTest, FreesClearsLineAndEndsWith203) {
  Hooks().dispose_lists_once = [] { calls.push_back("dispose"); };
  RunCalls().show_free_memory = [] { calls.push_back("memory"); };
  ::Run().current_line_no = 17;
  std::set_new_handler(OnHeapExhausted);
  EXPECT_THROW(OnHeapExhausted(), HeapExhausted);
  EXPECT_EQ(calls, (std::vector<std::string>{"memory", "dispose"}));
  EXPECT_EQ(::Run().current_line_no, 0);
  // The earlier handler (none here) is back, so a failing allocation in the exit step does
  // not come back to the hook.
  EXPECT_EQ(std::get_new_handler(), nullptr);
}

}  // namespace
