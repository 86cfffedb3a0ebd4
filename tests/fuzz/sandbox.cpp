// The start of a libFuzzer target: the paths of the command line made absolute (the target
// works in its scratch folder from now on), then the process confined with Landlock so that it
// can write only in its scratch folder, in the folder it was started in (the corpus and the
// crash files libFuzzer keeps) and in the folders its command line names. Reading stays free.
// Without Landlock the target refuses to run unless TABULON_FUZZ_UNCONFINED=1 is set: a
// configuration under fuzzing can name any path for its log or its OK files.
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;

// Older kernel headers stop at the second Landlock version; the third added truncation.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

namespace {

// Flags of libFuzzer whose value is a path.
const char* const kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                  "-merge_control_file=", "-features_dir="};

std::vector<std::string>& Arguments() {
  static std::vector<std::string> args;
  return args;
}

std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::string out = fs::absolute(path).lexically_normal().string();
  if (path.back() == '/' && out.back() != '/') out += '/';  // an artifact prefix keeps its '/'
  return out;
}

bool AllowBeneath(int ruleset, const std::string& path, uint64_t access) {
  const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return true;  // nothing there yet: nothing to allow
  landlock_path_beneath_attr rule{};
  rule.allowed_access = access;
  rule.parent_fd = fd;
  const long rc = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
  close(fd);
  return rc == 0;
}

bool Confine(const std::vector<std::string>& writable) {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) return false;
  uint64_t write_access = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                          LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                          LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                          LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                          LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
  uint64_t file_access = LANDLOCK_ACCESS_FS_WRITE_FILE;
  if (abi >= 2) write_access |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) {
    write_access |= LANDLOCK_ACCESS_FS_TRUNCATE;
    file_access |= LANDLOCK_ACCESS_FS_TRUNCATE;
  }
  landlock_ruleset_attr attr{};
  attr.handled_access_fs = write_access;
  const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
  if (ruleset < 0) return false;
  bool ok = true;
  for (const std::string& dir : writable) ok = ok && AllowBeneath(ruleset, dir, write_access);
  ok = ok && AllowBeneath(ruleset, "/dev/null", file_access);
  ok = ok && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
       syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  close(ruleset);
  return ok;
}

// Once confined, the process cannot remove its scratch folder from the folder above it: a child
// started before waits for the end of the process (however it ends) and removes it.
void RemoveScratchAtEnd(const std::string& scratch) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[1]);
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    char byte;
    while (read(ends[0], &byte, 1) > 0) {
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    _exit(0);
  }
  close(ends[0]);
  if (child < 0) close(ends[1]);  // without the helper the folder stays behind
  // The write end stays open, unused, until the process ends.
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::vector<std::string> writable = {fs::current_path().string()};
  std::vector<std::string>& args = Arguments();
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (i > 0 && !arg.empty() && arg[0] != '-') {
      arg = Absolute(arg);
      writable.push_back(fs::is_directory(arg) ? arg : fs::path(arg).parent_path().string());
    }
    for (const char* flag : kPathFlags) {
      const std::size_t n = std::strlen(flag);
      if (arg.compare(0, n, flag) == 0) {
        arg = flag + Absolute(arg.substr(n));
        writable.push_back(fs::path(arg.substr(n)).parent_path().string());
      }
    }
    args.push_back(arg);
  }
  static std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  *argv = pointers.data();

  writable.push_back(FuzzScratch().string());  // made now; the current folder from here on
  RemoveScratchAtEnd(FuzzScratch().string());
  if (!Confine(writable)) {
    const char* unconfined = std::getenv("TABULON_FUZZ_UNCONFINED");
    if (unconfined == nullptr || std::strcmp(unconfined, "1") != 0) {
      std::fprintf(stderr,
                   "Landlock is not available: the fuzz target cannot keep its writes in its "
                   "scratch folder (set TABULON_FUZZ_UNCONFINED=1 to run it anyway)\n");
      std::exit(1);
    }
  }
  return 0;
}
