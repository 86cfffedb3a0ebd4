// The monitor pipe: every log message also goes to a monitoring program.
//
// On this system the pipe is a FIFO on disk (mode 0600). A name under \PIPE\ lives under
// /tmp/PIPE/. The program holds the write end open only while a reader is there: it opens
// without blocking, so with no reader every message is dropped and nothing waits. A reader
// that leaves is noticed at the next write (the write fails with EPIPE; the signal that would
// end the process is held back) and the next reader that comes is connected again. Each
// message is one write that ends with LF, so `cat` on the FIFO shows one line per message;
// control bytes in a message are sent as '?', so that none acts on the monitor's terminal.
#pragma once

#include <string>
#include <string_view>

// Pipe states as QueryMonitorPipeState reports them.
constexpr int kPipeDisconnected = 1;  // no reader is taken until ReconnectMonitorPipe
constexpr int kPipeListening = 2;     // waiting for a reader
constexpr int kPipeConnected = 3;     // a reader is there

struct MonitorPipeRec {
  bool open = false;        // MonitorPipeOpen: every routine does nothing while it is clear
  bool listening = false;   // a reader that comes is taken at the next query or write
  int fd = -1;              // the write end while a reader is connected
  std::string path;         // the FIFO on disk
  int poll_delay_ms = 50;   // the wait before each connect poll
};

MonitorPipeRec& MonitorPipe();

// Where the FIFO for a pipe name lies: \PIPE\NAME is /tmp/PIPE/NAME; other names are file names.
std::string MonitorPipeFilePath(std::string_view name);

// Creates the FIFO (directories made as needed), waits up to 5 polls for a reader and sends
// it the greeting. A pipe that cannot be created stays closed and is silently not used.
void CreateMonitorPipe(std::string_view name, std::string_view greeting);
// Takes a waiting reader when listening; returns one of the states above.
int QueryMonitorPipeState();
// Sends one message (LF added) to a connected reader; dropped when there is none.
void WriteMonitorPipe(std::string_view text);
// Lets the reader go (it sees the end of the stream) and takes no new one until reconnected.
void DisconnectMonitorPipe();
// Listens again and polls for a reader, 5 times.
void ReconnectMonitorPipe();
// Lets the reader go and closes the pipe; the FIFO stays on disk for the next run.
void CloseMonitorPipe();

// Initialisation of the monitor pipe routines at program start; nothing to do.
