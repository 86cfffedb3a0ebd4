// Packets written by the packet writer, tossed by a real tosser (Debian's crashmail) into *.MSG
// directories: nothing may be rejected, and every message keeps its subject, names and text.
#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "interchange/packet_test_util.h"
#include "interchange/packet_writer.h"

namespace {

// Each case sends one list through WriteListPacket and TossPacket, so the packet is judged by a
// program that shares no code with the writer. A fresh TempDir, Settings and PacketUnitState per
// case keep the packet counter at its start and so the packet's name fixed. The results are read
// only after the toss: first the rejected messages, then the netmail or echo directory, page by
// page.
TEST(PacketToss, TosserTakesEveryMessage) {
  const std::string pages[] = {"Files of the week\r\nFOO.ZIP  A tool\r\n", "BAR.ZIP  Another\n\n",
                               "BAZ.ZIP  The last one\r\n"};
  struct Case {
    const char* what;
    std::string area_tag;  // empty: netmail
    int page_count;
  } cases[] = {
      {"netmail", "", 1},
      {"echomail", "TB.FILES", 1},
      {"a list in three messages", "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "inbound");
    PacketUnitState packets;
    BuildPidAndTearLine(packets);
    Settings cfg;
    cfg.pkt_inbound = "INBOUND\\";
    // The low three bytes make the packet's name: 0x6941ABCD gives TB41ABCD.PKT, the file handed
    // to TossPacket below.
    cfg.start_unix_time = 0x6941ABCD;

    std::string text;
    std::vector<uint32_t> ends;
    for (int p = 0; p < c.page_count; ++p) {
      text += pages[p];
      ends.push_back(static_cast<uint32_t>(text.size()));
    }
    if (c.page_count == 1) {  // one page holds the whole list
      text = pages[0] + pages[1] + pages[2];
      ends = {static_cast<uint32_t>(text.size())};
    }
    ListRec list = FinishedList("LIST.TXT", text, ends);
    PktDestRec dest = Dest(Ftn(2, 200, 108, 7), Ftn(2, 200, 108), c.area_tag);
    dest.from_name = "Tabulon Robot";
    // Echomail leaves the name empty on purpose: the writer has to put in All, which is checked
    // below.
    dest.to_name = c.area_tag.empty() ? "Test Sysop" : "";
    dest.subject = "New uploads";
    dest.origin_line = "Test BBS";
    dest.kludge_flags = kKludgeSeenBy | kKludgePath;
    list.packet_destinations = {dest};
    WriteListPacket(cfg, packets, list);
    ASSERT_TRUE(packets.packet_written);

    std::filesystem::path packet = dir.path() / "inbound" / "TB41ABCD.PKT";
    int status = TossPacket(dir.path(), packet);
    // 127 is a shell's status for a command it can't find, so a missing tosser stops the test here
    // with a clear message.
    ASSERT_NE(status, 127) << "crashmail is not installed";
    EXPECT_EQ(status, 0) << ReadFileBytes(dir.path() / "output.txt");

    EXPECT_TRUE(MessagesIn(dir.path() / "bad").empty()) << ReadFileBytes(dir.path() / "output.txt");
    std::vector<TossedMessage> got = MessagesIn(dir.path() / (c.area_tag.empty() ? "netmail" : "echo"));
    ASSERT_EQ(got.size(), static_cast<std::size_t>(c.page_count))
        << ReadFileBytes(dir.path() / "output.txt");
    for (int p = 0; p < c.page_count; ++p) {
      SCOPED_TRACE(p);
      std::string suffix =
          c.page_count > 1 ? " [" + std::to_string(p + 1) + " of " + std::to_string(c.page_count) + "]"
                           : "";
      EXPECT_EQ(got[p].subject, "New uploads" + suffix);
      EXPECT_EQ(got[p].from, "Tabulon Robot");
      EXPECT_EQ(got[p].to, c.area_tag.empty() ? "Test Sysop" : "All");
      std::vector<std::string> lines;
      // CRLF and a lone LF both arrive as one CR, so the \n\n of the second page becomes \r\r and
      // its blank line survives.
      if (c.page_count == 1) {
        lines = {"Files of the week\rFOO.ZIP  A tool\rBAR.ZIP  Another\r\rBAZ.ZIP  The last one\r"};
      } else {
        lines = {"Files of the week\rFOO.ZIP  A tool\r", "BAR.ZIP  Another\r\r",
                 "BAZ.ZIP  The last one\r"};
      }
      EXPECT_NE(got[p].text.find(lines[p]), std::string::npos) << got[p].text;
      if (!c.area_tag.empty()) {
        EXPECT_NE(got[p].text.find(" * Origin: Test BBS (2:200/108.7)\r"), std::string::npos);
      }
    }
  }
}

}  // namespace
