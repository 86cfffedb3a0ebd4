#include "dosplatform/multitasker.h"

#include "platform/emulated_bios.h"

namespace {

MultitaskerFlags g_flags;

}  // namespace

const MultitaskerFlags& Multitasker() { return g_flags; }

void InitMultitaskerUnit() {
  g_flags = MultitaskerFlags{};
  g_flags.DesqviewVersion = DetectDesqview();
  g_flags.TimeSliceCallAvailable = Int2FTimeSliceCheck() < 0x80;
  g_flags.InOs2DosSession = GetOs2VersionFromDos() >= 0x0100;
}

uint16_t DetectDesqview() {
  uint16_t bx = 0;
  if (Int21DesqviewCheck(bx) == 0xFF) return 0;
  g_flags.DesqviewPresent = true;
  return bx;
}

uint8_t DosMajorVersion() { return static_cast<uint8_t>(Int21GetVersion() & 0xFF); }

uint8_t DosMinorVersion() { return static_cast<uint8_t>(Int21GetVersion() >> 8); }

uint16_t GetOs2VersionFromDos() {
  return static_cast<uint16_t>((DosMajorVersion() / 10) << 8 | DosMinorVersion());
}

void RaiseFileHandleLimit() {
  // Under a DPMI host (protected mode) the call goes to DOS through the host's simulated
  // real-mode interrupt and the heap is not touched; in real mode the heap would first give DOS
  // room for the larger table. The emulated DOS takes the call directly in both cases.
  Int21SetHandleCount(255);
}

void IdleCallDos() {
  if (g_flags.InOs2DosSession) Int28Idle();
}
