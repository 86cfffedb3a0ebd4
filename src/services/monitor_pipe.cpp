#include "services/monitor_pipe.h"

#include "console/keyboard.h"
#include "foundation/build_flavour.h"
#include "foundation/dos_files.h"
#include "foundation/text_search.h"
#include "platform/dos_path.h"
#include "platform/fifo.h"
#include "platform/host_open_files.h"

namespace {

constexpr int kConnectPolls = 5;

void DropReader() {
  MonitorPipeRec& pipe = MonitorPipe();
  if (pipe.fd >= 0) HostClose(pipe.fd);
  pipe.fd = -1;
}

// Opens the write end when a reader is there; without one the open fails at once (ENXIO).
bool TryConnect() {
  MonitorPipeRec& pipe = MonitorPipe();
  // Only a FIFO of this user, reached without following a link, carries the log: log traffic
  // must never land in an ordinary file or in a pipe that another user put in a shared place.
  int fd = OpenFifoWriter(pipe.path);
  if (fd < 0) return false;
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
  if constexpr (kDosFlavour) return;  // DOS has no monitor pipe: nothing is ever opened
  CloseMonitorPipe();
  std::string file_name = PipeFileName(name);
  if (file_name.empty() || file_name.back() == '\\' || file_name.back() == '/') return;
  if (MakeDirPath(file_name) < 0) return;
  std::string path = HostPathOf(file_name);
  if (!MakeOwnFifo(path)) return;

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

  // A full pipe (the reader is slow) only loses this message; a gone reader is let go and the
  // next one is taken when it comes.
  if (WriteFifoMessage(pipe.fd, message) == FifoWrite::kReaderGone) DropReader();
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
