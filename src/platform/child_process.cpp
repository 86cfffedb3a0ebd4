#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/commit_queue.h"
#include "platform/dir_read_ahead.h"
#include "platform/dos_errors.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a child whose time is up has, after the request to end, to clean up (an archiver
// removes its temporary copy) before its group is killed.
constexpr int64_t kEndGraceMilliseconds = 1000;

// For the wait, the keyboard's interrupt and quit signals keep a handler the program installed
// (it only notes the request, which is asked about after the child); the default, which would
// end the program with the child, becomes "ignore". Restored when the wait is over.
class KeyboardSignalsHeld {
 public:
  KeyboardSignalsHeld() {
    Hold(SIGINT, saved_[0], held_[0]);
    Hold(SIGQUIT, saved_[1], held_[1]);
  }
  ~KeyboardSignalsHeld() {
    if (held_[0]) sigaction(SIGINT, &saved_[0], nullptr);
    if (held_[1]) sigaction(SIGQUIT, &saved_[1], nullptr);
  }

 private:
  static void Hold(int sig, struct sigaction& saved, bool& held) {
    sigaction(sig, nullptr, &saved);
    held = (saved.sa_flags & SA_SIGINFO) == 0 && saved.sa_handler == SIG_DFL;
    if (!held) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(sig, &ignore, nullptr);
  }
  struct sigaction saved_[2] {};
  bool held_[2] = {false, false};
};

bool Bounded(const ChildBounds& bounds) { return bounds.file_bytes > 0 || bounds.milliseconds > 0; }

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(char* const* argv, bool silent, const ChildBounds& bounds,
                            int report_fd) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    sigaction(sig, &dfl, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (Bounded(bounds)) setpgid(0, 0);
  if (bounds.file_bytes > 0) {
    // Never above a limit the program itself runs under. A child ended by the limit leaves
    // no core file either.
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
      if (limit.rlim_cur > bounds.file_bytes) limit.rlim_cur = bounds.file_bytes;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (getrlimit(RLIMIT_CORE, &limit) == 0) {
      limit.rlim_cur = 0;
      setrlimit(RLIMIT_CORE, &limit);
    }
  }
  if (silent) {
    int null_in = open("/dev/null", O_RDONLY);
    int null_out = open("/dev/null", O_WRONLY);
    if (null_in >= 0) dup2(null_in, 0);
    if (null_out >= 0) {
      dup2(null_out, 1);
      dup2(null_out, 2);
    }
  }
  // Everything above 2 goes, except the pipe that reports a failed exec (close-on-exec).
  if (report_fd > 3) close_range(3, static_cast<unsigned>(report_fd) - 1, 0);
  close_range(static_cast<unsigned>(report_fd) + 1, ~0U, 0);
  execv(argv[0], argv);
  int err = errno;
  ssize_t ignored = write(report_fd, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

// True once the child has ended. It is left unreaped, so its process id (the id of its group)
// cannot go to another process while the group is still being ended.
bool HasEnded(pid_t pid) {
  siginfo_t info {};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
    if (errno != EINTR) return true;
  return info.si_pid == pid;
}

// Waits until the child has ended (true) or the deadline has passed (false). A signal the
// program notes meanwhile does not end the wait.
bool WaitUntilEnded(pid_t pid, int pidfd, Clock::time_point deadline) {
  for (;;) {
    if (HasEnded(pid)) return true;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    const int step = static_cast<int>(std::min<int64_t>(left, pidfd >= 0 ? 60'000 : 10));
    if (pidfd >= 0) {
      pollfd ended{pidfd, POLLIN, 0};
      poll(&ended, 1, step);
    } else {
      const timespec pause{0, static_cast<long>(step) * 1'000'000L};
      nanosleep(&pause, nullptr);
    }
  }
}

// A descriptor that becomes readable when the process ends; -1 where the system has none
// (the wait then polls).
int OpenProcessHandle(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// The wait for a bounded child: when its time is up it is asked to end and, after a short
// grace, killed. Either way nothing of its process group outlives it.
bool WaitForBoundedChild(pid_t pid, const ChildBounds& bounds) {
  const int pidfd = OpenProcessHandle(pid);
  const Clock::time_point deadline =
      bounds.milliseconds > 0 ? Clock::now() + std::chrono::milliseconds(bounds.milliseconds)
                              : Clock::time_point::max();
  bool timed_out = false;
  if (!WaitUntilEnded(pid, pidfd, deadline)) {
    timed_out = true;
    kill(-pid, SIGTERM);
    WaitUntilEnded(pid, pidfd, Clock::now() + std::chrono::milliseconds(kEndGraceMilliseconds));
  }
  kill(-pid, SIGKILL);
  if (pidfd >= 0) close(pidfd);
  return timed_out;
}

}  // namespace

ChildOutcome RunChildProcess(const std::vector<std::string>& args, bool silent,
                             const ChildBounds& bounds) {
  ChildOutcome outcome;
  if (args.empty()) {
    outcome.start_error = kDosFileNotFound;
    return outcome;
  }
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    outcome.start_error = DosErrorFromErrno(errno);
    return outcome;
  }
  // A child may read any file: the replacements still pending are completed first.
  CompleteAllCommits();
  KeyboardSignalsHeld keyboard;
  NoteAnyChange();  // the child may change any file
  pid_t pid = fork();
  if (pid < 0) {
    outcome.start_error = DosErrorFromErrno(errno);
    close(report[0]);
    close(report[1]);
    return outcome;
  }
  if (pid == 0) {
    close(report[0]);
    ExecChild(argv.data(), silent, bounds, report[1]);
  }
  if (Bounded(bounds)) setpgid(pid, pid);  // as the child does: whichever comes first
  close(report[1]);
  int exec_errno = 0;
  ssize_t got;
  do {
    got = read(report[0], &exec_errno, sizeof exec_errno);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  const bool started = got != static_cast<ssize_t>(sizeof exec_errno);
  if (started && Bounded(bounds)) outcome.timed_out = WaitForBoundedChild(pid, bounds);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!started) {
    outcome.start_error = DosErrorFromErrno(exec_errno);
    return outcome;
  }
  outcome.started = true;
  if (WIFSIGNALED(status)) {
    outcome.signalled = true;
    outcome.signal = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    outcome.exit_code = WEXITSTATUS(status);
  }
  return outcome;
}
