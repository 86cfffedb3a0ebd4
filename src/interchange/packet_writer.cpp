#include "interchange/packet_writer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "config/config_reader_state.h"
#include "console/console_windows.h"
#include "foundation/dos_files.h"
#include "foundation/line_breaks.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_numbers.h"
#include "platform/atomic_replace.h"
#include "platform/dos_errors.h"
#include "platform/stamps.h"

namespace {

// FtnMonthNames: fixed; MONTHNAME does not change them.
constexpr std::array<const char*, 12> kFtnMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr std::size_t kPacketHeaderSize = 58;
// Packet names of one run repeat after this many (the counter moves the two leading digits).
constexpr int kPacketNamesPerRun = 256;
// FTS-0001 field sizes without their NUL byte.
constexpr std::size_t kMaxNameField = 35;
constexpr std::size_t kMaxSubjectField = 71;
// The run time's error number of a read that ends short.

void PutWord(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// A NUL byte would end a field or the message early: it goes out as a blank.
std::string NoNul(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\0', ' ');
  return out;
}

std::string TwoDigits(unsigned value) { return IntToStrZero(static_cast<int32_t>(value), 2); }

std::string Number(unsigned value) { return IntToStr(static_cast<int32_t>(value)); }

// Reads one page of the list file into the buffer. A failing or short read ends the run as the
// run time's I/O check does.
void ReadPage(DosFile& list_file, const ListPageRec& page, std::vector<char>& buffer) {
  uint32_t done = 0;
  while (done < page.length) {
    auto count = static_cast<uint16_t>(std::min<uint32_t>(page.length - done, 0xFFFF));
    uint64_t offset_var = 0;
    int got = ReadFileBlockAt(list_file, buffer.data() + done, offset_var, page.start + done, count);
    if (got < 0) RaiseRuntimeError(ExitCodeOfDosError(-got));
    if (got != count) RaiseRuntimeError(ExitCode::kDiskRead);
    done += count;
  }
}

std::string PacketHeaderBytes(const PacketClockRec& clock, const FtnAddress& origin,
                              const FtnAddress& destination) {
  DateTimeRec now;
  GetNowDateTime(clock, now, false);
  std::string h;
  PutWord(h, origin.node);
  PutWord(h, destination.node);
  PutWord(h, now.year);
  PutWord(h, now.month - 1u);
  PutWord(h, now.day);
  PutWord(h, now.hour);
  PutWord(h, now.minute);
  PutWord(h, now.second);
  PutWord(h, 0);  // baud
  PutWord(h, 2);  // packet type
  PutWord(h, origin.net);
  PutWord(h, destination.net);
  h += '\0';                // product code, low byte
  h += '\x02';              // product revision, major
  h += std::string(8, '\0');  // no packet password
  PutWord(h, origin.zone);
  PutWord(h, destination.zone);
  PutWord(h, 0);       // auxiliary net
  PutWord(h, 0x0100);  // capability word, byte-swapped copy
  h += '\0';           // product code, high byte
  h += '\x0A';         // product revision, minor
  PutWord(h, 1);       // capability word: type 2+
  PutWord(h, origin.zone);
  PutWord(h, destination.zone);
  PutWord(h, origin.point);
  PutWord(h, destination.point);
  h += std::string(4, '\0');  // product data
  return h;
}

// The text of one page, each line ended by one CR whatever its break was.
void AppendPageLines(std::string& out, std::string_view rest) {
  while (!rest.empty()) {
    auto length = static_cast<std::size_t>(LengthToLineBreak(rest));
    out += NoNul(rest.substr(0, length));
    out += '\r';
    rest.remove_prefix(length);
    rest.remove_prefix(static_cast<std::size_t>(LineBreakSize(rest)));
  }
}

// The end of a message: the tear line, for echomail the origin, SEEN-BY and PATH lines, and
// the NUL that ends the message.
void AppendMessageEnd(const PacketUnitState& packets, std::string& out, const PktDestRec& dest) {
  out += packets.tear_line;
  if (!dest.area_tag.empty()) {
    out += " * Origin: " + NoNul(dest.origin_line) + " (" + FormatFtnAddress(dest.origin) + ")\r";
    std::string net_node = Number(dest.origin.net) + "/" + Number(dest.origin.node);
    if (dest.kludge_flags & kKludgeSeenBy) out += "SEEN-BY: " + net_node + "\r";
    if (dest.kludge_flags & kKludgePath) out += std::string("\x01") + "PATH: " + net_node + "\r";
  }
  out += '\0';
}

// The pages of the list by number (index 0 unused), or empty when the page chain does not hold
// every page from 1 to the number of its last page.
std::vector<const ListPageRec*> PagesByNumber(const ListRec& list) {
  if (list.pages.empty() || list.pages.back().number == 0) return {};
  std::vector<const ListPageRec*> by_number(list.pages.back().number + 1u, nullptr);
  for (const ListPageRec& page : list.pages) {
    if (page.number < by_number.size() && by_number[page.number] == nullptr) {
      by_number[page.number] = &page;
    }
  }
  for (std::size_t n = 1; n < by_number.size(); ++n) {
    if (by_number[n] == nullptr) return {};
  }
  return by_number;
}

}  // namespace

void BuildPidAndTearLine(PacketUnitState& st) {
  std::string version = std::string(kProgramWord) + " v" + kVersionMajor + kVersionMinor;
  st.pid_line = CutText(std::string("\x01") + "PID: " + version + kBuildSuffix + "\r", 70);
  st.tear_line = CutText("--- " + version + "\r", 37);
}

void GetNowDateTime(const PacketClockRec& clock, DateTimeRec& now, bool two_digit_year) {
  if (clock.now != nullptr) {
    now = clock.now();
  } else {
    LocalFields f = LocalNow();
    now = {static_cast<uint16_t>(f.year),   static_cast<uint16_t>(f.month),
           static_cast<uint16_t>(f.day),    static_cast<uint16_t>(f.hour),
           static_cast<uint16_t>(f.minute), static_cast<uint16_t>(f.second)};
  }
  if (two_digit_year) now.year %= 100;
}

std::string FormatFtnAddress4D(const FtnAddress& a) {
  return FormatFtnAddress3D(a) + "." + Number(a.point);
}

std::string FormatFtnAddress(const FtnAddress& a) {
  return a.point != 0 ? FormatFtnAddress4D(a) : FormatFtnAddress3D(a);
}

std::string FormatFtnAddress3D(const FtnAddress& a) {
  return Number(a.zone) + ":" + Number(a.net) + "/" + Number(a.node);
}

std::string MakePacketFileName(PacketUnitState& st, std::string_view directory,
                               int64_t start_unix_time) {
  if (directory.empty()) return {};
  std::string name(directory);
  if (name.back() != '\\' && name.back() != '/') name += '\\';
  uint32_t stamp = static_cast<uint32_t>(start_unix_time) + 65536u * st.packet_counter;
  ++st.packet_counter;
  return name + "TB" + IntToHex(stamp & 0xFFFFFF, 6) + ".PKT";
}

std::string MakeMsgIdLine(PacketUnitState& st, const FtnAddress& origin) {
  DateTimeRec now;
  GetNowDateTime(st.clock, now, false);
  int32_t serial = UnixTime32(DateTimeToUnixTime(now));
  if (serial <= st.last_msg_id_serial) {
    serial = static_cast<int32_t>(static_cast<uint32_t>(st.last_msg_id_serial) + 1u);
  }
  st.last_msg_id_serial = serial;
  return std::string("\x01") + "MSGID: " + FormatFtnAddress4D(origin) + " " +
         IntToHex(static_cast<uint32_t>(serial), 8) + "\r";
}

int CreatePacketFile(const Settings& cfg, PacketUnitState& packets, AtomicReplace& packet,
                     std::string& name, const FtnAddress& origin, const FtnAddress& destination) {
  // A killed run's packet had a name of its own that no later packet takes: its temporary
  // file goes here, once its process is gone.
  RemoveStaleTemporariesLike(cfg.pkt_inbound, "TB??????.PKT");
  for (int attempt = 0; attempt < kPacketNamesPerRun; ++attempt) {
    name = MakePacketFileName(packets, cfg.pkt_inbound, cfg.start_unix_time);
    if (name.empty()) return -1;
    // A packet still waiting under this name is kept: the counter moves on.
    if (FileExists(name)) continue;
    int rc = packet.Open(name);
    if (rc == 0) rc = packet.Write(PacketHeaderBytes(packets.clock, origin, destination));
    if (rc != 0) packet.Abort();
    return rc;
  }
  return -kDosAccessDenied;  // every name of this run is taken
}

int WriteMessageHeader(PacketUnitState& packets, AtomicReplace& packet, const FtnAddress& origin,
                       const FtnAddress& destination, std::string_view from, std::string_view to,
                       std::string_view subject, std::string_view page_suffix,
                       std::string_view echo_tag) {
  bool netmail = echo_tag.empty();
  std::string m;
  PutWord(m, 2);  // message type
  PutWord(m, origin.node);
  PutWord(m, destination.node);
  PutWord(m, origin.net);
  PutWord(m, destination.net);
  PutWord(m, netmail ? 1 : 0);  // attribute: private for netmail
  PutWord(m, 0);                // cost

  DateTimeRec now;
  GetNowDateTime(packets.clock, now, true);
  unsigned month = std::clamp<unsigned>(now.month, 1, 12);
  m += TwoDigits(now.day) + " " + kFtnMonthNames[month - 1] + " " + TwoDigits(now.year) + "  " +
       TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
  m += '\0';

  m += NoNul(CutText(to.empty() ? (netmail ? "Sysop" : "All") : to, kMaxNameField));
  m += '\0';
  m += NoNul(CutText(from.empty() ? std::string_view(kProgramWord) : from, kMaxNameField));
  m += '\0';
  std::string_view title = subject.empty() ? packets.packet_list_title : subject;
  std::size_t room = kMaxSubjectField - std::min(page_suffix.size(), kMaxSubjectField);
  m += NoNul(CutText(title, room) + std::string(page_suffix));
  m += '\0';

  if (netmail) {
    m += std::string("\x01") + "INTL " + FormatFtnAddress3D(destination) + " " +
         FormatFtnAddress3D(origin) + "\r";
    if (origin.point != 0) m += std::string("\x01") + "FMPT " + Number(origin.point) + "\r";
    if (destination.point != 0) m += std::string("\x01") + "TOPT " + Number(destination.point) + "\r";
  } else {
    m += "AREA:" + NoNul(echo_tag) + "\r";
  }
  m += MakeMsgIdLine(packets, origin);
  m += packets.pid_line;
  m += std::string("\x01") + "CHRS: IBMPC 2\r";
  return packet.Write(m);
}

void WriteListPacket(const Settings& cfg, PacketUnitState& st, ListRec& list) {
  if (cfg.debug_mode || cfg.pkt_inbound.empty() || list.packet_destinations.empty()) return;
  st.packet_list_title = list.title;

  // An HTML list is never cut into pages: there is nothing to send.
  std::vector<const ListPageRec*> pages = PagesByNumber(list);
  if (pages.empty()) {
    LogLine('*', "No pages to send (" + list.file_name + ")");
    return;
  }
  const auto page_count = static_cast<unsigned>(pages.size() - 1);

  DosFile source;
  if (OpenExistingFile(source, list.file_name, kModeRead) != 0) {
    LogLine('*', "Can't open source (" + list.file_name + ")");
    return;
  }
  uint32_t largest = list.largest_page;
  for (const ListPageRec& page : list.pages) largest = std::max(largest, page.length);
  std::vector<char> buffer(largest);

  // Until it is committed the packet has a temporary name of its own; leaving this routine
  // any other way (a failure, a read error that ends the run) removes it.
  const PktDestRec& first = list.packet_destinations.front();
  AtomicReplace packet;
  std::string name;
  if (CreatePacketFile(cfg, st, packet, name, first.origin, first.destination) != 0) {
    LogLine('*', "Can't create pkt (" + name + ")");
    return;
  }
  LogLine('&', "Create Mailpaket: " + name);
  WriteWindowText(std::string(" \x7F") + "Create Mailpaket: " + "  \x7F\xED" + name + "\r\n", true);

  int rc = 0;
  for (const PktDestRec& dest : list.packet_destinations) {
    bool netmail = dest.area_tag.empty();
    std::string page_text = " " + Number(page_count) + " page(s)";
    if (!netmail) page_text = " [" + dest.area_tag + "]" + page_text;
    std::string label = netmail ? "Write Netmail for:  " : "Write Echomail for: ";
    std::string address = FormatFtnAddress(dest.destination);
    LogLine('&', label + address + page_text);
    WriteWindowText(" \x7F" + label + "\x7F\xED" + address + page_text + "\r\n", true);

    for (unsigned number = 1; number <= page_count && rc == 0; ++number) {
      std::string suffix =
          page_count >= 2 ? " [" + Number(number) + " of " + Number(page_count) + "]" : "";
      rc = WriteMessageHeader(st, packet, dest.origin, dest.destination, dest.from_name,
                              dest.to_name, dest.subject, suffix, dest.area_tag);
      if (rc != 0) break;
      std::string body;
      if (number >= 2) body += "\r" + NoNul(cfg.msg_prev_text) + "\r\r";
      const ListPageRec& page = *pages[number];
      ReadPage(source, page, buffer);
      AppendPageLines(body, std::string_view(buffer.data(), page.length));
      if (number < page_count) body += "\r" + NoNul(cfg.msg_next_text) + "\r\r";
      AppendMessageEnd(st, body, dest);
      rc = packet.Write(body);
    }
    if (rc != 0) break;
  }
  if (rc == 0) rc = packet.Write(std::string(2, '\0'));
  // The finished packet takes its name only when no file has taken it meanwhile.
  if (rc == 0) rc = packet.CommitNew();
  if (rc != 0) {
    LogLine('*', "Can't write pkt (" + name + "), Rc: " + Number(static_cast<unsigned>(-rc)));
    return;
  }
  st.packet_written = true;
}
