// The end of the run with its interchange routines: lists sent as packets, the list archivers
// and the EXECUTE commands. The program hands them to the main run with its ProgramCalls.
#pragma once

#include <string>

struct IdleTime;
struct ListRec;
struct PacketUnitState;
struct Settings;

// Sends a list closed in its place as FTN messages to its CREATEPKT destinations, with the
// run's `packets` (what the program hands the main run as its packet writer).
void SendListAsPacket(const Settings& settings, PacketUnitState& packets, ListRec& list);

// An EXECUTE command runs with the console line of mode 1 and an empty title; the stored text
// stays as configured. The semaphore waits before it count in the run's `idle`.
void RunExecuteCommand(const Settings& settings, const std::string& command, IdleTime& idle);

// A list archiver's ADD command: '^' in front (output to the null device), the archive as %A
// and the file on disk as %F, each one whole argument; the child's exit code or -1. The
// semaphore waits before it count in the run's `idle`.
int RunListArchiver(const Settings& settings, const std::string& add_command,
                    const std::string& archive, const std::string& file, IdleTime& idle);
