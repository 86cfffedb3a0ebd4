// Facts about the running system: kernel version, limits, free space and memory, the
// environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct KernelVersion {
  int major = 0, minor = 0;  // 0.0 when it cannot be told
};
KernelVersion RunningKernelVersion();

// Every thread of the process takes its memory from the one heap the main thread uses, not
// from a heap of its own: the threads (a directory read ahead, the flush threads) allocate
// little and seldom at once, and a heap per thread keeps the largest listing it ever held,
// megabytes more at the peak. Called first thing, before any thread starts.
void ShareOneMemoryHeap();

enum class LimitChange { kDone, kNoMemory, kNotAllowed, kFailed };
// Raises the limit of open files of the process to at least `wanted` (a limit already that
// high stays). kNotAllowed: above the hard limit or not permitted.
LimitChange RaiseOpenFileLimit(int64_t wanted);

// Bytes free to this user on the file system that holds the host path; -1 when unknown.
int64_t FreeDiskBytes(const std::string& host_path);
// Memory available to new work, in KB (the kernel's MemAvailable); 0 when unknown.
int64_t AvailableMemoryKilobytes();

// The value of an environment variable, when it is set.
std::optional<std::string> EnvironmentValue(const std::string& name);

// Keeps memory the program frees for its own reuse instead of handing it back to the system
// at once. A program whose memory is shared by several threads pays for each give-back with
// an interrupt of every CPU that ran one of them (their address tables are flushed); a run
// that frees an area's records after each area would pay that a thousand times. Large blocks
// are still given back when freed.
void KeepFreedMemory();

// Raises the soft limit of open files to `wanted`, or to the hard limit when that is lower; a
// soft limit already that high stays. Nothing is reported: a refusal leaves the limit as it was.
void RaiseOpenFileLimitCapped(int64_t wanted);
// The soft limit of open files (-1 when unlimited or unknown).
int64_t OpenFileLimit();
// The hard limit of open files (-1 when unlimited or unknown).
int64_t HardOpenFileLimit();
