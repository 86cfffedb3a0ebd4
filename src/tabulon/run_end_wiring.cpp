#include "tabulon/run_end_wiring.h"

#include <string>

#include "filebase/file_base_steps.h"
#include "filebase/run_end.h"
#include "interchange/packet_writer.h"
#include "interchange/run_program.h"

namespace {

void SendListAsPacket(ListRec* list) {
  if (list != nullptr) WriteListPacket(*list);
}

bool PacketWasWritten() { return PacketUnit().packet_written; }

// An EXECUTE command runs with the console line of mode 1 and an empty title; the stored text
// stays as configured.
void RunExecuteCommand(const std::string& command) {
  std::string text = command;
  RunExternalProgram(text, 1, "");
}

}  // namespace

void InstallRunEndWiring() {
  InstallRunEndSteps();
  Steps().write_list_packet = SendListAsPacket;
  RunEndCalls().packet_written = PacketWasWritten;
  RunEndCalls().run_execute_command = RunExecuteCommand;
}
