#include "platform/fifo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dir_read_ahead.h"

namespace {

bool IsOurFifo(const struct stat& st) { return S_ISFIFO(st.st_mode) && st.st_uid == geteuid(); }

}  // namespace

bool MakeOwnFifo(const std::string& host_path) {
  NoteAnyChange();  // a new entry, or a new mode
  if (mkfifo(host_path.c_str(), 0600) == 0) {
    chmod(host_path.c_str(), 0600);  // whatever the umask took away: the owner reads and writes
    return true;
  }
  struct stat st {};
  if (errno != EEXIST || lstat(host_path.c_str(), &st) != 0 || !IsOurFifo(st)) return false;
  if ((st.st_mode & 0777) != 0600) chmod(host_path.c_str(), 0600);
  return true;
}

int OpenFifoWriter(const std::string& host_path) {
  // Without a reader the open fails at once (ENXIO).
  int fd = open(host_path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !IsOurFifo(st)) {
    close(fd);
    return -1;
  }
  return fd;
}

FifoWrite WriteFifoMessage(int fd, std::string_view message) {
  // A reader that has gone raises SIGPIPE on the write; hold it back and take it away, so the
  // run goes on and only the failed write (EPIPE) tells that the reader left.
  sigset_t pipe_signal, old_mask, pending;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_signal, &old_mask);
  sigpending(&pending);
  bool was_pending = sigismember(&pending, SIGPIPE) == 1;

  NoteOpenFileChanged(fd);
  ssize_t written = write(fd, message.data(), message.size());
  int error = errno;
  if (written < 0 && error == EPIPE && !was_pending) {
    timespec zero{0, 0};
    sigtimedwait(&pipe_signal, nullptr, &zero);
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (written >= 0) return FifoWrite::kWritten;
  return error == EPIPE ? FifoWrite::kReaderGone : FifoWrite::kFull;
}
