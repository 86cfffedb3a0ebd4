// Which host the DOS build runs under (DESQview, a host with the time-slice release call, an
// OS/2 DOS box, or plain DOS), the number of files it may keep open, and what happens to its
// memory around a child program.
//
// The answers come from the emulated DOS services (platform/emulated_bios.h): plain DOS, no
// multitasker. The flags are set once at unit start.
#pragma once

#include <cstdint>

struct MultitaskerFlags {
  bool DesqviewPresent = false;
  bool TimeSliceCallAvailable = false;
  bool InOs2DosSession = false;
  uint16_t DesqviewVersion = 0;  // major high, minor low
};
const MultitaskerFlags& Multitasker();

// Unit start: DetectDesqview, the time-slice release call, the OS/2 DOS box.
void InitMultitaskerUnit();
// DESQview's version word (major high, minor low) when it answers, else 0.
uint16_t DetectDesqview();
// (DOS major div 10) shl 8 + minor: below 0100h on plain DOS, the OS/2 version in a DOS box.
uint16_t GetOs2VersionFromDos();
// The DOS version: major and minor.
uint8_t DosMajorVersion();
uint8_t DosMinorVersion();

// Right after the run time starts: asks DOS for 255 file handles (in protected mode through the
// DPMI host). The result is not tested: a refusal keeps the default.
void RaiseFileHandleLimit();

// The idle call of the platform: gives the time slice away (INT 28h) in an OS/2 DOS box only.
void IdleCallDos();
