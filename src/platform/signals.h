// The signals that ask a run to stop: how the programs catch or ignore them.
//
// A handler runs in signal context and may only set a flag. A system call that is waiting when
// a caught signal arrives is ended (it fails with "interrupted") instead of being restarted, so
// no wait can outlast a request to stop: the run reaches its next safe point and its exit step.
#pragma once

#include <cstdint>

enum class StopSignal : uint8_t {
  kInterrupt,  // Ctrl-C at the terminal
  kQuit,       // Ctrl-\ (the PC's Ctrl-Break)
  kTerminate,  // the kill-process request
  kHangUp,     // the terminal went away
};

using StopHandler = void (*)(int signal_number);

// Calls `handler` with the signal's number when the signal arrives.
void CatchStopSignal(StopSignal which, StopHandler handler);
// The signal is dropped.
void IgnoreStopSignal(StopSignal which);
// The signal's number (what a handler receives; an exit code of 128 + it names it).
int StopSignalNumber(StopSignal which);

// A write that would take a file past the process's file-size limit (ulimit -f) fails like a
// write to a full disk, instead of the signal ending the program before it can keep the old
// file and say so. Child programs get the default back (child_process.h).
void IgnoreFileSizeSignal();
// True for the signal that ends a program writing past its file-size limit.
bool IsFileSizeSignal(int signal_number);
