/*
 * Runs a program inside a throwaway folder and hands back its output and how it ended. The
 * constructor makes the folder and links the binaries, tests fill it with files, and a run forks a
 * child there whose two output streams are gathered through pipes until both close or time runs
 * out. The lock and file-size helpers set up conditions that such a run then meets.
 */
#include "e2e/e2e_util.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

Installation::Installation(const std::vector<std::string>& programs) {
  // mkdtemp replaces the XXXXXX in place, so it needs a writable string.
  std::string tmpl = (fs::temp_directory_path() / "tbe2e.XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  dir_ = made ? made : "";
  for (const auto& p : programs) {
    fs::path bin = fs::path(TABULON_BIN_DIR) / p;
    if (fs::exists(bin)) fs::create_symlink(bin, dir_ / p);
  }
}

Installation::~Installation() {
  // The error_code overload keeps a failed removal from throwing out of the destructor. Setting
  // TABULON_KEEP_E2E to any value leaves the folder for inspection.
  std::error_code ec;
  if (!std::getenv("TABULON_KEEP_E2E")) fs::remove_all(dir_, ec);
}

void Installation::Write(const std::string& rel, const std::string& bytes) const {
  WriteFileBytes(dir_ / rel, bytes);
}

std::string Installation::Read(const std::string& rel) const { return ReadFileBytes(dir_ / rel); }

bool Installation::Exists(const std::string& rel) const { return fs::exists(dir_ / rel); }

// Reads once per call, at most 4096 bytes, since a second read could block. Zero bytes means end
// of file and closes the stream; EINTR and EAGAIN leave it open for the next poll.
static void DrainInto(int fd, std::string& sink, bool& open) {
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) {
    sink.append(buf, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    open = false;
  }
}

RunResult Installation::Run(const std::string& program, const std::vector<std::string>& args,
                            const std::vector<std::string>& env, int timeout_seconds,
                            const SignalPlan& plan) const {
  RunResult result;
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return result;
  std::string prog_path = (dir_ / program).string();
  std::vector<std::string> envs = {"PATH=/usr/bin:/bin", "HOME=" + dir_.string(), "TZ=UTC"};
  for (const auto& e : env) {
    auto eq = e.find('=');
    bool replaced = false;
    for (auto& have : envs) {
      // The comparison includes the '=': "TZ=CET" replaces "TZ=UTC", while "TZDIR=/x" is appended.
      if (have.compare(0, eq + 1, e, 0, eq + 1) == 0) {
        have = e;
        replaced = true;
      }
    }
    if (!replaced) envs.push_back(e);
  }
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (chdir(dir_.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    // A program named with a folder ("bin/tabulon") is started by that relative name, as a
    // sysop would from the installation's folder.
    std::string argv0 = program.find('/') != std::string::npos ? program : prog_path;
    argv.push_back(argv0.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(prog_path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held these write ends, its reads would never see end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  bool out_open = true, err_open = true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  bool signal_sent = plan.signal == 0;
  while (out_open || err_open) {
    if (!signal_sent && plan.when && plan.when()) {
      kill(pid, plan.signal);
      signal_sent = true;
    }
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    // The 100 ms timeout lets the signal plan and the deadline be checked even when the program
    // prints nothing.
    int ready = poll(fds, 2, 100);
    if (ready > 0) {
      if (out_open && (fds[0].revents & (POLLIN | POLLHUP))) DrainInto(out_pipe[0], result.out, out_open);
      if (err_open && (fds[1].revents & (POLLIN | POLLHUP))) DrainInto(err_pipe[0], result.err, err_open);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // A run past its deadline reports signal SIGKILL and keeps exit_code at -1, with the output
      // read so far.
      kill(pid, SIGKILL);
      break;
    }
  }
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

LockHolder::LockHolder(const std::filesystem::path& path)
    : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
  if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0) ADD_FAILURE() << "cannot lock " << path;
}

LockHolder::~LockHolder() {
  // Closing the descriptor releases the lock; O_CLOEXEC keeps started programs from inheriting it.
  if (fd_ >= 0) close(fd_);
}

RunResult RunWithFileSizeLimit(rlim_t bytes, const std::function<RunResult()>& run) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again; children forked by `run` inherit
  // it.
  small.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &small);
  RunResult r = run();
  setrlimit(RLIMIT_FSIZE, &old);
  return r;
}
