// The FTN packet writer: a finished list that names CREATEPKT destinations goes out as
// netmail or echomail, one message per page and destination, all in one new packet file
// "TB" + 6 hex digits + ".PKT" in the PKTINBOUND directory (an FTS-0001 type 2 packet with
// the type 2+ header).
//
// A packet is written under a temporary name of its own beside its ".PKT" name, with every
// write and the close checked, flushed to the disk, and only then given its ".PKT" name, so a
// tosser never takes a half-written packet. A file that is already there under a packet name
// (in any case) is never replaced: the counter moves on to the next name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/dates.h"
#include "foundation/list_records.h"

class AtomicReplace;
struct Settings;

// The clock of the packet dates and MSGID serials (tests set a fixed or stepping one);
// nullptr: the local date and time of the system.
struct PacketClockRec {
  DateTimeRec (*now)() = nullptr;
};

// The packets of one run: owned by the main run (RunContext) and given to the packet writer.
struct PacketUnitState {
  std::string pid_line;            // PidLine: 01h "PID: TABULON v3.10-Linux" CR, at most 70
  std::string tear_line;           // TearLine: "--- TABULON v3.10" CR, at most 37
  uint32_t packet_counter = 0;     // PacketCounter: packet names made in this run
  int32_t last_msg_id_serial = 0;  // LastMsgIdSerial: the MSGID serial used last
  std::string packet_list_title;   // PacketListTitle: title of the list being sent
  bool packet_written = false;     // PacketWritten: a packet was completed in this run
  PacketClockRec clock;            // the dates of the packets and their MSGID serials
};

// Builds the PID kludge line and the tear line that every message carries; once, as the run
// starts.
void BuildPidAndTearLine(PacketUnitState& packets);

// Writes the packet of one finished list whose file is closed: nothing in debug mode, without
// PKTINBOUND or without destinations; a list without pages is logged and sends nothing.
void WriteListPacket(const Settings& cfg, PacketUnitState& packets, ListRec& list);

// The next packet name in `directory` (a '\' is put between when missing), counting the name
// made; its hex digits come from the run's start time (StartUnixTime) and the count. Empty,
// and nothing counted, for an empty directory.
std::string MakePacketFileName(PacketUnitState& packets, std::string_view directory,
                               int64_t start_unix_time);

// Opens the packet of the next name in PKTINBOUND that no file has (under its temporary name
// until it is committed) and writes the packet header with the addresses. `name` gets the
// packet's name. 0; -1 when PKTINBOUND is empty; else minus the error of the create or of the
// header's write (nothing is left behind then).
int CreatePacketFile(const Settings& cfg, PacketUnitState& packets, AtomicReplace& packet,
                     std::string& name, const FtnAddress& origin, const FtnAddress& destination);

// Writes items 1 to 8 of a message with the packed message header in front: date, to, from,
// subject with the page suffix, INTL/FMPT/TOPT (netmail, no echo tag) or AREA, MSGID, PID,
// CHRS. Empty texts take their defaults; to and from are cut to 35 bytes, the subject to 71
// with the page suffix kept; NUL bytes become blanks. 0 / -error (a short write counts as a
// full disk).
int WriteMessageHeader(PacketUnitState& packets, AtomicReplace& packet, const FtnAddress& origin,
                       const FtnAddress& destination, std::string_view from, std::string_view to,
                       std::string_view subject, std::string_view page_suffix,
                       std::string_view echo_tag);

// 01h "MSGID: " + the 4D origin + " " + 8 hex digits of the next serial + CR.
std::string MakeMsgIdLine(PacketUnitState& packets, const FtnAddress& origin);

// The current local date and time of `clock` (month 1 to 12); with `two_digit_year` the year
// modulo 100.
void GetNowDateTime(const PacketClockRec& clock, DateTimeRec& now, bool two_digit_year);

// zone:net/node.point, the point always written.
std::string FormatFtnAddress4D(const FtnAddress& address);
// zone:net/node, and .point only when the point is not 0.
std::string FormatFtnAddress(const FtnAddress& address);
// zone:net/node.
std::string FormatFtnAddress3D(const FtnAddress& address);
