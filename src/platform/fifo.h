// Named pipes (FIFOs) that the programs write messages to.
//
// Only a FIFO of this user, reached without following a link, is used: messages must never
// land in an ordinary file or in a pipe that another user put in a shared place.
#pragma once

#include <string>
#include <string_view>

// Makes a FIFO of mode 0600 at the host path, or takes an existing FIFO of this user there
// (its mode set to 0600). False when neither is possible.
bool MakeOwnFifo(const std::string& host_path);
// Opens the write end without waiting: the descriptor, or -1 when no reader is there or the
// path is not this user's FIFO.
int OpenFifoWriter(const std::string& host_path);

enum class FifoWrite { kWritten, kFull, kReaderGone };
// Writes one message in one write. A full pipe (a slow reader) loses the message (kFull); a
// reader that has gone is told by kReaderGone, without the broken-pipe signal that would
// otherwise end the process.
FifoWrite WriteFifoMessage(int fd, std::string_view message);
