// Black-box test helpers: a temporary installation folder holding symbolic links to the real
// binaries (their own program directory, so parallel tests never share a busy file), and a
// runner that starts a program there with a clean environment and no terminal.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_util.h"

struct RunResult {
  int exit_code = -1;   // the process exit status, or -1 when it did not end normally
  std::string out;      // standard output
  std::string err;      // standard error
  int signal = 0;       // the signal that ended the process, 0 when it ended by itself
};

// A signal sent to a running program once `when` answers true (asked every 100 ms).
struct SignalPlan {
  int signal = 0;
  std::function<bool()> when;
};

class Installation {
 public:
  // Makes a temporary folder and links the named programs ("tabulon", "kordex", "glyphed")
  // into it.
  explicit Installation(const std::vector<std::string>& programs = {"tabulon"});
  ~Installation();
  const std::filesystem::path& dir() const { return dir_; }
  // Writes a file (relative to the folder) with the given bytes.
  void Write(const std::string& rel, const std::string& bytes) const;
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;
  // Runs a linked program in the folder with arguments (a name with a folder, such as
  // "bin/tabulon", is started by that relative name); standard input is /dev/null and the
  // environment holds PATH, HOME, TZ (default UTC) and `env` entries ("NAME=value").
  RunResult Run(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {}, int timeout_seconds = 60,
                const SignalPlan& plan = {}) const;

 private:
  std::filesystem::path dir_;
};

// Holds an advisory lock on a file (made when missing), as a live run holds its busy file.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& path);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  int fd_ = -1;
};

// Whether the text holds the part.
inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What `run` gives, run while files cannot grow beyond `bytes` (a write past that fails as on
// a full disk, or raises SIGXFSZ as the caller has set it); the limit is put back afterwards.
RunResult RunWithFileSizeLimit(rlim_t bytes, const std::function<RunResult()>& run);
