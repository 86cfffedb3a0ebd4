#include "foundation/monitor_pipe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files.h"
#include "foundation/keyboard.h"
#include "foundation/text_search.h"
#include "platform/dos_path.h"

namespace {

constexpr int kConnectPolls = 5;

// Only a FIFO of this user, reached without following a link, carries the log: log traffic
// must never land in an ordinary file or in a pipe that another user put in a shared place.
bool IsOurFifo(const struct stat& st) { return S_ISFIFO(st.st_mode) && st.st_uid == geteuid(); }

void DropReader() {
  MonitorPipeRec& pipe = MonitorPipe();
  if (pipe.fd >= 0) close(pipe.fd);
  pipe.fd = -1;
}

// Opens the write end when a reader is there; without one the open fails at once (ENXIO).
bool TryConnect() {
  MonitorPipeRec& pipe = MonitorPipe();
  int fd = open(pipe.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !IsOurFifo(st)) {
    close(fd);
    return false;
  }
  pipe.fd = fd;
  return true;
}

// The pipe name as a file name of the file layer: \PIPE\NAME becomes \tmp\PIPE\NAME.
std::string PipeFileName(std::string_view name) {
  std::string head = UpperCaseStr(name.substr(0, 6));
  if (head == "\\PIPE\\" || head == "/PIPE/") {
    return "\\tmp\\PIPE\\" + std::string(name.substr(6));
  }
  return std::string(name);
}

void PollForReader() {
  for (int i = 0; i < kConnectPolls; ++i) {
    WaitMilliseconds(MonitorPipe().poll_delay_ms);
    if (QueryMonitorPipeState() == kPipeConnected) return;
  }
}

}  // namespace

MonitorPipeRec& MonitorPipe() {
  static MonitorPipeRec pipe;
  return pipe;
}

std::string MonitorPipeFilePath(std::string_view name) { return HostPathOf(PipeFileName(name)); }

void CreateMonitorPipe(std::string_view name, std::string_view greeting) {
  CloseMonitorPipe();
  std::string file_name = PipeFileName(name);
  if (file_name.empty() || file_name.back() == '\\' || file_name.back() == '/') return;
  if (MakeDirPath(file_name) < 0) return;
  std::string path = HostPathOf(file_name);
  if (mkfifo(path.c_str(), 0600) == 0) {
    chmod(path.c_str(), 0600);  // whatever the umask took away: the owner reads and writes
  } else {
    struct stat st {};
    if (errno != EEXIST || lstat(path.c_str(), &st) != 0 || !IsOurFifo(st)) return;
    if ((st.st_mode & 0777) != 0600) chmod(path.c_str(), 0600);
  }

  MonitorPipeRec& pipe = MonitorPipe();
  pipe.path = path;
  pipe.open = true;
  pipe.listening = true;
  PollForReader();
  if (pipe.fd >= 0) WriteMonitorPipe(greeting);
}

int QueryMonitorPipeState() {
  MonitorPipeRec& pipe = MonitorPipe();
  if (!pipe.open) return kPipeDisconnected;
  if (pipe.fd >= 0) return kPipeConnected;
  if (!pipe.listening) return kPipeDisconnected;
  return TryConnect() ? kPipeConnected : kPipeListening;
}

void WriteMonitorPipe(std::string_view text) {
  MonitorPipeRec& pipe = MonitorPipe();
  if (!pipe.open || QueryMonitorPipeState() != kPipeConnected) return;

  // A monitor shows the messages on a terminal (`cat`): a control byte out of a file name or a
  // description must not act on it, and an LF inside would split the message.
  std::string message(text);
  for (char& c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  message += '\n';

  // A reader that has gone raises SIGPIPE on the write; hold it back and take it away, so the
  // run goes on and only the failed write (EPIPE) tells that the reader left.
  sigset_t pipe_signal, old_mask, pending;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_signal, &old_mask);
  sigpending(&pending);
  bool was_pending = sigismember(&pending, SIGPIPE) == 1;

  ssize_t written = write(pipe.fd, message.data(), message.size());
  int error = errno;
  if (written < 0 && error == EPIPE && !was_pending) {
    timespec zero{0, 0};
    sigtimedwait(&pipe_signal, nullptr, &zero);
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);

  // A full pipe (EAGAIN: the reader is slow) only loses this message; a gone reader is let go
  // and the next one is taken when it comes.
  if (written < 0 && error == EPIPE) DropReader();
}

void DisconnectMonitorPipe() {
  MonitorPipeRec& pipe = MonitorPipe();
  if (!pipe.open) return;
  DropReader();
  pipe.listening = false;
}

void ReconnectMonitorPipe() {
  MonitorPipeRec& pipe = MonitorPipe();
  if (!pipe.open) return;
  pipe.listening = true;
  PollForReader();
}

void CloseMonitorPipe() {
  MonitorPipeRec& pipe = MonitorPipe();
  if (!pipe.open) return;
  DropReader();
  pipe.open = false;
  pipe.listening = false;
}
