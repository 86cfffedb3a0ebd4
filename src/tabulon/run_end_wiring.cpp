#include "tabulon/run_end_wiring.h"

#include <string>

#include "foundation/list_records.h"
#include "foundation/settings.h"
#include "interchange/packet_writer.h"
#include "interchange/run_program.h"

void SendListAsPacket(PacketUnitState& packets, ListRec& list) {
  WriteListPacket(Cfg(), packets, list);
}

int RunListArchiver(const std::string& add_command, const std::string& archive,
                    const std::string& file, IdleTime& idle) {
  std::string command = "^" + add_command;
  TemplateValues values;
  values.fill_archive = true;
  values.archive = archive;
  values.fill_files = true;
  values.files = file;
  values.files_on_disk = true;
  return RunExternalProgram(Cfg(), idle, command, 0, "", values);
}

void RunExecuteCommand(const std::string& command, IdleTime& idle) {
  std::string text = command;
  RunExternalProgram(Cfg(), idle, text, 1, "");
}
