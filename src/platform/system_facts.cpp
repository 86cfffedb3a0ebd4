/*
 * Asks the kernel, the C library and /proc for facts about the process and its host, and tunes the
 * heap and the open-file limit. The functions share no state: each makes its own query at the time
 * of the call. Failed queries come back as a neutral value such as -1, 0 or an empty optional.
 */
#include "platform/system_facts.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

void ShareOneMemoryHeap() { mallopt(M_ARENA_MAX, 1); }

KernelVersion RunningKernelVersion() {
  KernelVersion version;
  utsname name{};
  // Parsing stops after the second number: "6.8.0-generic" gives 6 and 8.
  if (uname(&name) == 0) std::sscanf(name.release, "%d.%d", &version.major, &version.minor);
  return version;
}

LimitChange RaiseOpenFileLimit(int64_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return LimitChange::kFailed;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= static_cast<rlim_t>(wanted))
    return LimitChange::kDone;
  // The hard limit goes back as it was read, so a wanted value above it is refused with EINVAL,
  // not raised along.
  limit.rlim_cur = static_cast<rlim_t>(wanted);
  if (setrlimit(RLIMIT_NOFILE, &limit) == 0) return LimitChange::kDone;
  if (errno == ENOMEM) return LimitChange::kNoMemory;
  if (errno == EINVAL || errno == EPERM) return LimitChange::kNotAllowed;
  return LimitChange::kFailed;
}

void KeepFreedMemory() {
  // Freed memory at the top of the heap is given back only above 64 MiB; blocks from 4 MiB up
  // (in place of the library's moving threshold, 128 KiB at first) come from the system and go
  // back to it when freed.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
}

void RaiseOpenFileLimitCapped(int64_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  rlim_t target = static_cast<rlim_t>(wanted);
  // With 4096 wanted and a hard limit of 1024 the target becomes 1024, which setrlimit can accept
  // without privileges.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < target) target = limit.rlim_max;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= target) return;
  limit.rlim_cur = target;
  setrlimit(RLIMIT_NOFILE, &limit);
}

int64_t OpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
  return static_cast<int64_t>(limit.rlim_cur);
}

int64_t FreeDiskBytes(const std::string& host_path) {
  struct statvfs fs {};
  if (statvfs(host_path.c_str(), &fs) != 0) return -1;
  // f_bavail leaves out blocks reserved for the superuser and counts in units of f_frsize, not
  // f_bsize.
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

int64_t AvailableMemoryKilobytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  int64_t value = 0;
  std::string unit;
  // Takes three tokens a round, as in "MemAvailable: 812345 kB"; a failed open or read ends the
  // loop and gives 0.
  while (meminfo >> key >> value >> unit)
    if (key == "MemAvailable:") return value;
  return 0;
}

std::optional<std::string> EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // A variable set to nothing still yields a value, the empty string; only an unset one gives
  // nullopt.
  if (!value) return std::nullopt;
  return std::string(value);
}

int64_t HardOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max == RLIM_INFINITY) return -1;
  return static_cast<int64_t>(limit.rlim_max);
}
