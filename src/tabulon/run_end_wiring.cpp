/*
 * Thin adapters between the main run and the interchange routines: each turns its arguments into
 * one call of the packet writer or the program runner and keeps no state of its own.
 */
#include "tabulon/run_end_wiring.h"

#include <string>

#include "foundation/list_records.h"
#include "foundation/settings.h"
#include "interchange/packet_writer.h"
#include "interchange/run_program.h"

void SendListAsPacket(const Settings& settings, PacketUnitState& packets, ListRec& list) {
  WriteListPacket(settings, packets, list);
}

int RunListArchiver(const Settings& settings, const std::string& add_command,
                    const std::string& archive, const std::string& file, IdleTime& idle) {
  std::string command = "^" + add_command;
  TemplateValues values;
  values.fill_archive = true;
  values.archive = archive;
  values.fill_files = true;
  values.files = file;
  values.files_on_disk = true;
  return RunExternalProgram(settings, idle, command, 0, "", values);
}

void RunExecuteCommand(const Settings& settings, const std::string& command, IdleTime& idle) {
  // The runner gets this local copy, so the configured command keeps its text.
  std::string text = command;
  RunExternalProgram(settings, idle, text, 1, "");
}
