// The end of the run with its interchange routines: lists sent as packets, the new-mail
// notify step asking whether a packet was written, the list archivers and the EXECUTE
// commands.
#pragma once

#include <string>

struct ListRec;

// Puts the notify step's question, the EXECUTE commands and the list archivers in place.
void InstallRunEndWiring();

// Sends a list closed in its place as FTN messages to its CREATEPKT destinations (what the
// program hands the main run as its packet writer).
void SendListAsPacket(ListRec& list);

// A list archiver's ADD command: '^' in front (output to the null device), the archive as %A
// and the file on disk as %F, each one whole argument; the child's exit code or -1.
int RunListArchiver(const std::string& add_command, const std::string& archive,
                    const std::string& file);
