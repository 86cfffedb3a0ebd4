/*
 * Drives WriteListPacket and its helpers under a clock that stands still, then compares the packet
 * bytes, the log, the screen and the inbound directory with fixed expectations. FinishedList
 * supplies the list file and its pages, each test adds destinations, and ParsePacket takes the
 * result apart again, except in the first packet test, which compares raw bytes. PacketUnitState
 * carries the packet counter, the last message serial and the written flag from call to call, so
 * the order of calls within a test decides names and serials. The failure tests at the end check
 * that an unsuccessful run leaves the inbound empty.
 */
#include "interchange/packet_writer.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <gtest/gtest.h>

#include "console/console_test_util.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"
#include "foundation/text_numbers.h"
#include "interchange/packet_test_util.h"
#include "support/fresh_context.h"
#include "support/byte_strings.h"

namespace {

using namespace std::string_literals;

// The month counts from 1 here, while the packet header counts it from 0. A test moves the time by
// assigning to this global, which the writer reads through FixedNow.
DateTimeRec g_now{2026, 12, 16, 10, 54, 58};
DateTimeRec FixedNow() { return g_now; }

const std::string kPid = "\x01"s + "PID: TABULON v3.10-Linux\r";
// The literal is split after \x01 because a hex escape takes every hex digit that follows: in one
// piece, the C of CHRS would be read as part of the escape.
const std::string kChrs = "\x01"s + "CHRS: IBMPC 2\r";
const std::string kTear = "--- TABULON v3.10\r";
// Both page notes open with a CR, which sets them off from the text before, and end with a blank
// line.
const std::string kPrev = "\r > continued from previous page\r\r";
const std::string kNext = "\r > to be continued ...\r\r";
// 2026-12-16 10:54:58 in seconds since 1970.
constexpr uint32_t kSerial = 0x6B226E02;

// Builds the expected line from the serial as eight hex digits, so a test can write kSerial + 1
// instead of a new string.
std::string MsgId(const std::string& origin, uint32_t serial) {
  return "\x01"s + "MSGID: " + origin + " " + IntToHex(serial, 8) + "\r";
}

class PacketWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fills pid_line and tear_line, which the writer puts into each message; it has to run before
    // the first packet is written.
    BuildPidAndTearLine(packets_);
    // g_now outlives a test and some tests move it, so it is set back here; otherwise the expected
    // dates and serials would depend on the order of the tests.
    g_now = {2026, 12, 16, 10, 54, 58};
    packets_.clock.now = FixedNow;
    cfg_.pkt_inbound = "INBOUND\\";
    cfg_.start_unix_time = 0x6941ABCD;
    // The inbound exists in lower case; the packet goes there all the same.
    std::filesystem::create_directory(dir_.path() / "inbound");
  }
  std::filesystem::path Inbound() const { return dir_.path() / "inbound"; }
  std::string Packet(const std::string& name = "TB41ABCD.PKT") const {
    return ReadFileBytes(Inbound() / name);
  }
  TempDir dir_;
  Settings cfg_;
  PacketUnitState packets_;
};

TEST_F(PacketWriterTest, HandCheckedPacketOfOnePage) {
  ListRec list = FinishedList("LIST.TXT", "Line one\r\n", {10});
  list.packet_destinations.push_back(Dest(Ftn(2, 200, 108, 7), Ftn(2, 200, 108)));
  WriteListPacket(cfg_, packets_, list);

  // Words are stored low byte first: EA07 is the year 2026, and 0B00 is month 11, December counted
  // from 0. FMPT 7 comes from the sender's point; the destination has point 0, so no TOPT line is
  // expected. The names and the subject are the writer's defaults, as Dest sets none. The last
  // three NULs are the end of the message text and then the zero word that ends the packet.
  std::string expected =
      Hex("6C00 6C00 EA07 0B00 1000 0A00 3600 3A00 0000 0200 C800 C800 00 02 0000000000000000"
          "0200 0200 0000 0001 00 0A 0100 0200 0200 0700 0000 00000000") +
      Hex("0200 6C00 6C00 C800 C800 0100 0000") + "16 Dec 26  10:54:58\0"s + "Sysop\0"s +
      "TABULON\0"s + "New files\0"s + "\x01"s + "INTL 2:200/108 2:200/108\r" + "\x01"s +
      "FMPT 7\r" + MsgId("2:200/108.7", kSerial) + kPid + kChrs + "Line one\r" + kTear + "\0"s +
      "\0\0"s;
  EXPECT_EQ(Packet(), expected);
  // An exact list of entries also proves that no temporary file stays beside the packet.
  EXPECT_EQ(EntriesOf(Inbound()), std::vector<std::string>{"TB41ABCD.PKT"});
  EXPECT_TRUE(packets_.packet_written);
  // The log shows the path as configured, in upper case with a backslash, though the file lies in
  // the lower-case directory.
  EXPECT_TRUE(LogHasLine("& Create Mailpaket: INBOUND\\TB41ABCD.PKT"));
  EXPECT_TRUE(LogHasLine("& Write Netmail for:  2:200/108 1 page(s)"));
}

// Three pages for a netmail to a point and an echomail: one packet, destination by
// destination, the header with the first destination's addresses.
TEST_F(PacketWriterTest, ThreePagesForTwoDestinations) {
  // The pages differ in their line ends: bare LF with a blank line, CRLF, and none at all. The
  // third must still end with a CR in the message, or the tear line would run on from its text.
  const std::string page1 = "Page one\nsecond line\n\n", page2 = "Page two\r\n", page3 = "Page three";
  ListRec list = FinishedList("LIST.TXT", page1 + page2 + page3,
                              {uint32_t(page1.size()), uint32_t(page1.size() + page2.size()),
                               uint32_t(page1.size() + page2.size() + page3.size())});
  PktDestRec net = Dest(Ftn(2, 200, 108, 7), Ftn(2, 201, 5, 3));
  net.from_name = "Joe";
  net.to_name = "Ann";
  net.subject = "Files";
  PktDestRec echo = Dest(Ftn(2, 200, 108, 7), Ftn(2, 200, 100), "TB.FILES");
  echo.origin_line = "My BBS";
  echo.kludge_flags = kKludgeSeenBy | kKludgePath;
  list.packet_destinations = {net, echo};
  // The screen is read back with RowText, so this test needs a window but no real terminal.
  TerminalForceHeadless(true);
  OpenWindow({1, 1, 80, 25}, 0, 7);
  WriteListPacket(cfg_, packets_, list);
  // Each label is padded to 21 characters, so the path and the addresses all start at column 21,
  // counted from 0. That is why the attribute check below compares column 1 with column 21.
  EXPECT_EQ(RowText(0, 0, 41), " Create Mailpaket:   INBOUND\\TB41ABCD.PKT");
  EXPECT_EQ(RowText(1, 0, 40), " Write Netmail for:  2:201/5.3 3 page(s)");
  EXPECT_EQ(RowText(2, 0, 51), " Write Echomail for: 2:200/100 [TB.FILES] 3 page(s)");
  EXPECT_NE(AttrAt(1, 1), AttrAt(1, 21));  // the label and the address stand out differently
  // Closed before the checks that can end the test early, so the window is not left open for the
  // next test.
  CloseAllWindows();

  ParsedPacket p = ParsePacket(Packet());
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(WordAt(p.header, 2), 5);    // destination node
  EXPECT_EQ(WordAt(p.header, 22), 201);  // destination net
  EXPECT_EQ(WordAt(p.header, 52), 3);   // destination point
  // Two destinations with three pages each. All pages of the first come before those of the
  // second: i = 4 is page 2 of the echomail.
  ASSERT_EQ(p.messages.size(), 6u);
  const std::string lines[] = {"Page one\rsecond line\r\r", "Page two\r", "Page three\r"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const PackedMessage& m = p.messages[i];
    bool netmail = i < 3;
    int page = i % 3 + 1;
    std::string suffix = " [" + std::to_string(page) + " of 3]";
    std::string kludges = netmail ? "\x01"s + "INTL 2:201/5 2:200/108\r\x01" + "FMPT 7\r\x01TOPT 3\r"
                                  : "AREA:TB.FILES\r";
    // The serial rises with each message although the clock stands still, so the six messages
    // carry kSerial to kSerial + 5. Page 1 has no note before it and page 3 none after it; page 2
    // has both.
    std::string text = kludges + MsgId("2:200/108.7", kSerial + i) + kPid + kChrs +
                       (page > 1 ? kPrev : "") + lines[page - 1] + (page < 3 ? kNext : "") + kTear;
    // SEEN-BY and PATH name the sender as net/node only, without zone or point, and only PATH
    // starts with \x01.
    if (!netmail) text += " * Origin: My BBS (2:200/108.7)\rSEEN-BY: 200/108\r\x01PATH: 200/108\r";
    EXPECT_EQ(m.text, text);
    // The echomail destination sets no subject, so the list's title takes its place, and the page
    // suffix is added to either one.
    EXPECT_EQ(m.subject, (netmail ? "Files" : "New files") + suffix);
    EXPECT_EQ(m.to, netmail ? "Ann" : "All");
    EXPECT_EQ(m.from, netmail ? "Joe" : "TABULON");
    // Netmail carries attribute 1, the private bit of FTS-0001; echomail carries none.
    EXPECT_EQ(m.attribute, netmail ? 1 : 0);
    // Each message names its own destination, unlike the packet header, which keeps the first one
    // for the whole packet.
    EXPECT_EQ(m.dest_node, netmail ? 5 : 100);
    EXPECT_EQ(m.dest_net, netmail ? 201 : 200);
    EXPECT_EQ(m.orig_node, 108);
    EXPECT_EQ(m.orig_net, 200);
  }
  EXPECT_TRUE(LogHasLine("& Write Netmail for:  2:201/5.3 3 page(s)"));
  EXPECT_TRUE(LogHasLine("& Write Echomail for: 2:200/100 [TB.FILES] 3 page(s)"));
}

// To, from and subject: defaults, FTS-0001 lengths (the page suffix kept), NUL bytes.
TEST_F(PacketWriterTest, MessageFieldsTakeDefaultsLimitsAndNoNul) {
  // Names are cut to 35 characters and subjects to 71, leaving room for the closing NUL in fields
  // of 36 and 72 bytes. The suffix " [1 of 2]" takes 9 of the 71, so 62 of the 80 letters stay. A
  // NUL inside a field becomes a space, as it would end the field too soon.
  struct Case {
    std::string to, from, subject, tag;
    int pages;
    std::string want_to, want_from, want_subject;
  } cases[] = {
      {"", "", "", "", 1, "Sysop", "TABULON", "New files"},
      {"", "", "", "AREA1", 1, "All", "TABULON", "New files"},
      {std::string(40, 't'), std::string(36, 'f'), std::string(80, 's'), "", 2,
       std::string(35, 't'), std::string(35, 'f'), std::string(62, 's') + " [1 of 2]"},
      {"A\0B"s, "C\0D"s, "E\0F"s, "", 1, "A B", "C D", "E F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want_subject);
    // packets_ lives through all cases and its counter moves on, so each case gets another file
    // name. Emptying the inbound lets names[0] stand for the packet just written.
    std::filesystem::remove_all(Inbound());
    std::filesystem::create_directory(Inbound());
    // The text is six bytes with the NUL counted, and the first page of the two-page form ends
    // after the LF at offset 4.
    ListRec list = FinishedList("LIST.TXT", "a\0b\nc\n"s, c.pages == 1 ? std::vector<uint32_t>{6}
                                                                      : std::vector<uint32_t>{4, 6});
    PktDestRec d = Dest(Ftn(2, 200, 108, 7), Ftn(2, 200, 108), c.tag);
    d.to_name = c.to;
    d.from_name = c.from;
    d.subject = c.subject;
    list.packet_destinations = {d};
    WriteListPacket(cfg_, packets_, list);
    std::vector<std::string> names = EntriesOf(Inbound());
    ASSERT_EQ(names.size(), 1u);
    ParsedPacket p = ParsePacket(Packet(names[0]));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.messages[0].to, c.want_to);
    EXPECT_EQ(p.messages[0].from, c.want_from);
    EXPECT_EQ(p.messages[0].subject, c.want_subject);
    // The NUL in the list's text must become a space as well, since a NUL ends the message text.
    // The CR in front belongs to the kludge line before it.
    EXPECT_NE(p.messages[0].text.find("\ra b\r"), std::string::npos);
  }
}

TEST_F(PacketWriterTest, DatesOfHeaderAndMessage) {
  struct Case {
    DateTimeRec now;
    // The header's month counts from 0, so January is 0 and December 11.
    uint16_t month_word;
    // The message date has a two-digit year, so 2000 gives 00 and 2105 gives 05, while the header
    // keeps the full year. Two blanks stand between date and time.
    std::string text;
  } cases[] = {
      {{2027, 1, 3, 9, 5, 7}, 0, "03 Jan 27  09:05:07"},
      {{2000, 2, 29, 0, 0, 0}, 1, "29 Feb 00  00:00:00"},
      {{2105, 12, 31, 23, 59, 59}, 11, "31 Dec 05  23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    g_now = c.now;
    std::filesystem::remove_all(Inbound());
    std::filesystem::create_directory(Inbound());
    ListRec list = FinishedList("LIST.TXT", "x\r\n", {3});
    list.packet_destinations = {Dest(Ftn(1, 2, 3), Ftn(1, 2, 4))};
    WriteListPacket(cfg_, packets_, list);
    std::vector<std::string> names = EntriesOf(Inbound());
    ASSERT_EQ(names.size(), 1u);
    ParsedPacket p = ParsePacket(Packet(names[0]));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(WordAt(p.header, 4), c.now.year);
    EXPECT_EQ(WordAt(p.header, 6), c.month_word);
    EXPECT_EQ(WordAt(p.header, 8), c.now.day);
    EXPECT_EQ(WordAt(p.header, 14), c.now.second);
    EXPECT_EQ(p.messages[0].date, c.text);
  }
}

// Serials follow the clock, and never repeat or go back within a run.
TEST_F(PacketWriterTest, MsgIdSerialsRise) {
  // A serial is the clock's seconds or the last serial plus one, whichever is greater. At 10:55:08
  // the clock is ten seconds on and past kSerial + 2, so it wins; at 10:54:00 it is behind, so the
  // serial becomes kSerial + 11.
  struct Step {
    DateTimeRec now;
    uint32_t serial;
  } steps[] = {
      {{2026, 12, 16, 10, 54, 58}, kSerial},
      {{2026, 12, 16, 10, 54, 58}, kSerial + 1},
      {{2026, 12, 16, 10, 54, 58}, kSerial + 2},
      {{2026, 12, 16, 10, 55, 8}, kSerial + 10},
      {{2026, 12, 16, 10, 54, 0}, kSerial + 11},  // the clock set back
  };
  for (const Step& s : steps) {
    g_now = s.now;
    EXPECT_EQ(MakeMsgIdLine(packets_, Ftn(2, 200, 108)), MsgId("2:200/108.0", s.serial));
  }
}

TEST_F(PacketWriterTest, AddressTexts) {
  // The three forms differ only in the point: four_d writes it even when it is 0, plain leaves out
  // a 0, and three_d has none. The last case checks that the largest 16-bit values are not taken
  // as negative.
  struct Case {
    FtnAddress a;
    std::string four_d, plain, three_d;
  } cases[] = {
      {Ftn(2, 200, 108, 7), "2:200/108.7", "2:200/108.7", "2:200/108"},
      {Ftn(2, 200, 108), "2:200/108.0", "2:200/108", "2:200/108"},
      {Ftn(65535, 0, 65535, 65535), "65535:0/65535.65535", "65535:0/65535.65535", "65535:0/65535"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFtnAddress4D(c.a), c.four_d);
    EXPECT_EQ(FormatFtnAddress(c.a), c.plain);
    EXPECT_EQ(FormatFtnAddress3D(c.a), c.three_d);
  }
}

TEST_F(PacketWriterTest, PacketNamesAndPidAndTearLine) {
  // The name uses the low three bytes, and the counter is added to the highest of them. That byte
  // starts at FF, so the second name wraps to 00 without a carry into its neighbours: TBFFFF00,
  // then TB00FF00.
  const int64_t start = 0x12FFFF00;
  // Without a directory there is no name, and the counter must not move.
  EXPECT_EQ(MakePacketFileName(packets_, "", start), "");
  EXPECT_EQ(packets_.packet_counter, 0u);
  // A missing backslash at the end of the directory is added, so both spellings give the same form
  // of path.
  EXPECT_EQ(MakePacketFileName(packets_, "C:\\MAIL", start), "C:\\MAIL\\TBFFFF00.PKT");
  EXPECT_EQ(MakePacketFileName(packets_, "C:\\MAIL\\", start), "C:\\MAIL\\TB00FF00.PKT");
  EXPECT_EQ(packets_.packet_counter, 2u);
  EXPECT_EQ(packets_.pid_line, kPid);
  EXPECT_EQ(packets_.tear_line, kTear);
}

// Packets still waiting under the next names (in any case) are kept; the counter moves on.
TEST_F(PacketWriterTest, WaitingPacketIsKept) {
  // The first name is taken in lower case, which the file system alone would treat as a different
  // file; the writer has to find it all the same.
  WriteFileBytes(Inbound() / "tb41abcd.pkt", "waiting");
  WriteFileBytes(Inbound() / "TB42ABCD.PKT", "waiting too");
  ListRec list = FinishedList("LIST.TXT", "x\r\n", {3});
  list.packet_destinations = {Dest(Ftn(1, 2, 3), Ftn(1, 2, 4))};
  WriteListPacket(cfg_, packets_, list);
  // Upper-case names sort before lower-case ones, so the packet that was waiting first comes last
  // here.
  EXPECT_EQ(EntriesOf(Inbound()),
            (std::vector<std::string>{"TB42ABCD.PKT", "TB43ABCD.PKT", "tb41abcd.pkt"}));
  EXPECT_EQ(Packet("tb41abcd.pkt"), "waiting");
  EXPECT_EQ(Packet("TB42ABCD.PKT"), "waiting too");
  EXPECT_TRUE(ParsePacket(Packet("TB43ABCD.PKT")).ok);
  EXPECT_TRUE(LogHasLine("& Create Mailpaket: INBOUND\\TB43ABCD.PKT"));
  // Three names were tried, 41, 42 and 43, and each try moves the counter.
  EXPECT_EQ(packets_.packet_counter, 3u);
}

// A killed run's packet temporary has a name of its own that no later packet takes: the next
// packet removes it once its process is gone. A live run's temporary and other files stay.
TEST_F(PacketWriterTest, KilledRunsPacketTemporaryGoes) {
  // Makes a process number that is known to be unused: the child ends at once, and _exit keeps it
  // from running the test program's own exit handlers.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  // Until it is waited for, an ended child still holds its number and could pass for a live
  // process.
  waitpid(dead, nullptr, 0);
  // The parent of the test program stands for a live run, as it is still there while the test
  // runs.
  const std::string gone = std::to_string(dead), live = std::to_string(getppid());
  // A temporary is named after its packet, with a dot in front and the process number and another
  // number behind. Only names of this form with a packet name inside and a dead process may go, in
  // upper or lower case; a finished packet such as TB12AB37.PKT stays.
  const struct {
    std::string name;
    bool stays;
  } cases[] = {
      {".TB12AB34.PKT." + gone + ".0", false},
      {".tb12ab35.pkt." + gone + ".3", false},
      {".TB12AB36.PKT." + live + ".0", true},
      {".NOTES.TXT." + gone + ".0", true},
      {"TB12AB37.PKT", true},
  };
  for (const auto& c : cases) WriteFileBytes(Inbound() / c.name, "left");
  ListRec list = FinishedList("LIST.TXT", "x\r\n", {3});
  list.packet_destinations = {Dest(Ftn(1, 2, 3), Ftn(1, 2, 4))};
  WriteListPacket(cfg_, packets_, list);
  EXPECT_TRUE(packets_.packet_written);
  for (const auto& c : cases)
    EXPECT_EQ(std::filesystem::exists(Inbound() / c.name), c.stays) << c.name;
}

// Cases that write no packet: nothing is left in the inbound and nothing counts as written.
TEST_F(PacketWriterTest, NoPacketWhenNothingCanBeSent) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each one spoils a
    // single thing in a setup that would otherwise send a packet.
    void (*prepare)(Settings& cfg, ListRec& list);
    std::string log;  // the one log line, or empty for none
  } cases[] = {
      {"debug mode", [](Settings& cfg, ListRec&) { cfg.debug_mode = true; }, ""},
      {"no inbound", [](Settings& cfg, ListRec&) { cfg.pkt_inbound.clear(); }, ""},
      {"no destinations", [](Settings&, ListRec& l) { l.packet_destinations.clear(); }, ""},
      {"an HTML list, never cut",
       [](Settings&, ListRec& l) {
         l.pages.clear();
         l.largest_page = 0;
       },
       "* No pages to send (LIST.TXT)"},
      {"a page missing from the chain",
       [](Settings&, ListRec& l) { l.pages.erase(l.pages.begin()); },
       "* No pages to send (LIST.TXT)"},
      {"no list file", [](Settings&, ListRec& l) { l.file_name = "GONE.TXT"; },
       "* Can't open source (GONE.TXT)"},
      {"no inbound directory", [](Settings& cfg, ListRec&) { cfg.pkt_inbound = "MISSING\\"; },
       "* Can't create pkt (MISSING\\TB41ABCD.PKT)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share cfg_, so what an earlier one changed is put back first; debug mode left on
    // would keep the later cases from reaching their own reason.
    cfg_.debug_mode = false;
    cfg_.pkt_inbound = "INBOUND\\";
    CapturedLog().clear();
    // Two pages of five bytes each, so erasing the first leaves a chain that starts with page 2 at
    // offset 5.
    ListRec list = FinishedList("LIST.TXT", "one\r\ntwo\r\n", {5, 10});
    list.packet_destinations = {Dest(Ftn(1, 2, 3), Ftn(1, 2, 4))};
    c.prepare(cfg_, list);
    WriteListPacket(cfg_, packets_, list);
    EXPECT_TRUE(EntriesOf(Inbound()).empty());
    EXPECT_FALSE(packets_.packet_written);
    // The whole log is compared, so a packet announced as created but never kept would show up
    // here.
    EXPECT_EQ(CapturedLog(), c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log});
  }
}

// A write that fails part-way (here the file size limit) leaves neither the packet nor its
// temporary file, and the packet does not count as written.
TEST_F(PacketWriterTest, FailedWriteLeavesNoPacket) {
  // The list file is written before the limit is lowered, and its 300 letters alone take the
  // packet past 200 bytes.
  ListRec list = FinishedList("LIST.TXT", std::string(300, 'x') + "\r\n", {302});
  list.packet_destinations = {Dest(Ftn(1, 2, 3), Ftn(1, 2, 4))};
  // Going past the limit raises SIGXFSZ, which by default ends the process; with the signal
  // ignored, the write returns an error that the writer can handle.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, since a process without privileges could not raise a lowered
  // hard limit again.
  small.rlim_cur = 200;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  WriteListPacket(cfg_, packets_, list);
  // Put back before the checks, so that later writes of the test program are not cut off.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_TRUE(EntriesOf(Inbound()).empty());
  EXPECT_FALSE(packets_.packet_written);
  // The log holds the line for the packet, the line for the netmail and then the error.
  ASSERT_EQ(CapturedLog().size(), 3u);
  // rfind with position 0 tests for a prefix, which leaves the error number after Rc open.
  EXPECT_EQ(CapturedLog()[2].rfind("* Can't write pkt (INBOUND\\TB41ABCD.PKT), Rc: ", 0), 0u) << CapturedLog()[2];
}

// A page that cannot be read ends the run; the packet begun is removed first.
TEST_F(PacketWriterTest, UnreadablePageEndsTheRunWithoutPacket) {
  ListRec list = FinishedList("LIST.TXT", "short\r\n", {7});
  list.pages[0].length = 100;  // beyond the end of the file
  list.packet_destinations = {Dest(Ftn(1, 2, 3), Ftn(1, 2, 4))};
  // Returning normally is a failure here: the writer must throw RunHalt, and the checks after the
  // block show that it had removed the packet before the exception got out.
  try {
    WriteListPacket(cfg_, packets_, list);
    ADD_FAILURE() << "the run went on";
  } catch (const RunHalt& halt) {
    EXPECT_TRUE(halt.runtime_error);
    EXPECT_EQ(halt.code, 100);
  }
  EXPECT_TRUE(EntriesOf(Inbound()).empty());
  EXPECT_FALSE(packets_.packet_written);
}

}  // namespace
