// Shared by the fuzz targets: how a target is declared, the scratch folder the readers work in,
// and a fresh run state for every input.
//
// Each target is one file that declares its entry with FUZZ_TARGET(name). Built with clang and
// -fsanitize=fuzzer the entry is libFuzzer's LLVMFuzzerTestOneInput; built into the replay runner
// (TABULON_FUZZ_REPLAY, the normal test build) it is registered by name, and the runner feeds
// it every file of the target's corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/idle_time.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"

#ifdef TABULON_FUZZ_REPLAY
using FuzzEntry = int (*)(const uint8_t* data, size_t size);
bool RegisterFuzzTarget(const char* name, FuzzEntry entry);
#define FUZZ_TARGET(name)                                                         \
  static int FuzzOne_##name(const uint8_t* data, size_t size);                    \
  [[maybe_unused]] static const bool fuzz_registered_##name =                     \
      RegisterFuzzTarget(#name, FuzzOne_##name);                                  \
  static int FuzzOne_##name(const uint8_t* data, size_t size)
#else
#define FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#endif

// The scratch folder of this process (made at the first call, the current directory from then
// on, removed at the end of the process).
const std::filesystem::path& FuzzScratch();
// Empties the scratch folder.
void ClearScratch();
// A file of the scratch folder (parent folders made as needed).
void WriteScratchFile(const std::string& relative, std::string_view bytes);

// Everything a reader leaves behind, back to the state of a program before its configuration:
// settings, reading state, open line readers and configuration levels, the configuration
// lists, the log. The log writer is a no-op, the run's start time is fixed. The scratch folder
// is emptied and the directory cache forgotten. Returns the settings of the input's run: the
// defaults with the platform of the native build and the fixed start time.
Settings FreshRunState();

// The semaphore waits of a fuzzed run: a clock that runs an hour per pause (a CHECK semaphore
// ends in bounded time), started at the run's fixed start time.
IdleTime FuzzIdleTime();

// The input split at the first NUL byte into a head and a tail (tail empty without a NUL);
// `has_tail` says whether there was one.
void SplitAtNul(const uint8_t* data, size_t size, std::string& head, std::string& tail,
                bool& has_tail);

// Runs the reader and swallows the ending of a run (a run that ends with an error code is a
// normal outcome of bad input).
// Returns the exit code of the halt, 0 when the reader returned.
template <typename F>
int RunCatchingHalt(F&& reader) {
  try {
    reader();
  } catch (const RunHalt& halt) {
    return halt.code;
  }
  return 0;
}
