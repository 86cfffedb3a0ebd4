// Lists sent as FTN mail by whole runs of the real tabulon: the packet it leaves in the inbound
// folder is tossed by a real tosser (Debian's crashmail) and the messages, page by page, must
// give back the list's text; debug runs write nothing; a packet already waiting is never
// touched; an HTML list (never cut into pages) writes no packet and says why.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/list_test_util.h"
#include "interchange/ftn_packet_reading.h"

namespace {

namespace fs = std::filesystem;

const std::string kPrevText = "(continued from the page before)";
const std::string kNextText = "(continued on the next page)";

// Forty files in one area with long descriptions: some three kilobytes of list, so that a
// MAXMSGSIZE of 1 (1024 bytes) cuts it into several pages.
void MailBase(const ListBase& base, const std::string& list_block) {
  std::string files_bbs;
  for (int i = 0; i < 40; ++i) {
    std::string name = "F" + std::to_string(100 + i) + ".ZIP";
    base.File("UP/" + name, std::string(static_cast<std::size_t>(i + 1), 'x'), "2021-03-04");
    files_bbs += name + " Upload number " + std::to_string(i) +
                 " with a description long enough to fill a page\r\n";
  }
  base.Write("UP/FILES.BBS", files_bbs);
  base.Areas(ListBase::Area("UPLOADS", "UP"));
  base.Write("AH.TPL", "[@AREANAME]\r\n@FORMAT(@FILENAME @FILESIZE(#####) @FILEDESC(40,79,0,,))\r\n");
  fs::create_directories(base.Path("INBOUND"));
  base.Config("PKTINBOUND INBOUND\r\nNEWMAILNOTIFY NEWMAIL.FLG\r\nMAXMSGSIZE 1\r\n"
              "MSGPREV " + kPrevText + "\r\nMSGNEXT " + kNextText + "\r\n" + list_block);
}

// A text list sent to the node 2:200/108 as netmail and in the echo TB.FILES.
const std::string kTextList =
    "FILELIST WEEKLY.TXT ALL Weekly uploads\r\n  AREAHEADER AH.TPL\r\n"
    "  CREATEPKT 2:200/108.7 2:200/108\r\n"
    "  MSGHEADER \"Tabulon Robot\" \"Test Sysop\" \"New uploads\"\r\n"
    "  CREATEPKT 2:200/108.7 2:200/108 TB.FILES\r\n"
    "  MSGHEADER \"Tabulon Robot\" \"\" \"\"\r\n  MSGORIGIN \"Test BBS\"\r\n"
    "  MSGKLUDGE SEENBY PATH\r\nEND FILELIST\r\n";

// The .PKT files of a folder with their bytes.
std::map<std::string, std::string> PacketsIn(const fs::path& dir) {
  std::map<std::string, std::string> packets;
  for (const std::string& name : EntriesOf(dir)) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".PKT") {
      packets[name] = ReadFileBytes(dir / name);
    }
  }
  return packets;
}

// The list text a tossed message carries: what lies between its leading kludge lines (and,
// from page 2 on, the "continued" text) and its tear line (and, before the last page, the
// "to be continued" text).
std::string PageText(const std::string& text, bool first, bool last) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == '\x01') pos = text.find('\r', pos) + 1;
  std::string body = text.substr(pos);
  std::size_t tear = body.rfind("\r--- ");
  if (tear == std::string::npos) return "<no tear line>\n" + text;
  body = body.substr(0, tear + 1);
  const std::string prev = "\r" + kPrevText + "\r\r";
  const std::string next = "\r" + kNextText + "\r\r";
  if (!first) {
    if (body.compare(0, prev.size(), prev) != 0) return "<no continued text>\n" + text;
    body = body.substr(prev.size());
  }
  if (!last) {
    if (body.size() < next.size() || body.compare(body.size() - next.size(), next.size(), next) != 0)
      return "<no to-be-continued text>\n" + text;
    body = body.substr(0, body.size() - next.size());
  }
  return body;
}

// The list file's text as mail carries it: every line break (CR LF, CR or LF) one CR.
std::string WithCrLineEnds(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += text[i] == '\n' ? '\r' : text[i];
  }
  return out;
}

TEST(PacketRun, ListGoesOutPageByPageAndTheTosserTakesIt) {
  ListBase base;
  MailBase(base, kTextList);
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  const std::string log = base.Log();

  std::map<std::string, std::string> packets = PacketsIn(base.Path("INBOUND"));
  ASSERT_EQ(packets.size(), 1u) << log;
  EXPECT_EQ(EntriesOf(base.Path("INBOUND")).size(), 1u) << "a temporary file was left behind";
  const std::string packet_name = packets.begin()->first;
  EXPECT_EQ(packet_name.size(), 12u);
  EXPECT_EQ(packet_name.substr(0, 2), "TB");
  EXPECT_TRUE(ParsePacket(packets.begin()->second).ok);
  EXPECT_TRUE(Has(log, "Create Mailpaket: ")) << log;
  EXPECT_TRUE(Has(log, packet_name)) << log;
  EXPECT_TRUE(base.Exists("NEWMAIL.FLG")) << log;
  EXPECT_TRUE(Has(log, "Newmailnotify (NEWMAIL.FLG) created")) << log;

  TempDir toss;
  int status = TossPacket(toss.path(), base.Path("INBOUND") / packet_name);
  ASSERT_NE(status, 127) << "crashmail is not installed";
  const std::string tosser_output = ReadFileBytes(toss.path() / "output.txt");
  EXPECT_EQ(status, 0) << tosser_output;
  EXPECT_TRUE(MessagesIn(toss.path() / "bad").empty()) << tosser_output;

  const std::string list_text = WithCrLineEnds(base.Read("WEEKLY.TXT"));
  ASSERT_TRUE(Has(list_text, "F139.ZIP")) << list_text;
  struct Destination {
    const char* what;
    const char* folder;
    std::string to, subject, log_line;
  } destinations[] = {
      {"netmail", "netmail", "Test Sysop", "New uploads", "Write Netmail for:  2:200/108 "},
      {"echomail", "echo", "All", "Weekly uploads", "Write Echomail for: 2:200/108 [TB.FILES] "},
  };
  for (const Destination& d : destinations) {
    SCOPED_TRACE(d.what);
    std::vector<TossedMessage> got = MessagesIn(toss.path() / d.folder);
    ASSERT_GE(got.size(), 2u) << "the list was not cut into pages\n" << tosser_output << log;
    const std::size_t n = got.size();
    EXPECT_TRUE(Has(log, d.log_line + std::to_string(n) + " page(s)")) << log;
    std::string joined;
    for (std::size_t p = 0; p < n; ++p) {
      SCOPED_TRACE(p + 1);
      EXPECT_EQ(got[p].subject,
                d.subject + " [" + std::to_string(p + 1) + " of " + std::to_string(n) + "]");
      EXPECT_EQ(got[p].from, "Tabulon Robot");
      EXPECT_EQ(got[p].to, d.to);
      std::string page = PageText(got[p].text, p == 0, p + 1 == n);
      EXPECT_FALSE(page.empty());
      joined += page;
    }
    EXPECT_EQ(joined, list_text);
    if (std::string(d.what) == "echomail") {
      EXPECT_TRUE(Has(got.back().text, " * Origin: Test BBS (2:200/108.7)\r"))
          << got.back().text;
    }
  }
}

// The packet names a run may take: "TB" and the low 24 bits of its start second.
std::string PacketNameAt(time_t second) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string name = "TB";
  const auto stamp = static_cast<uint32_t>(second) & 0xFFFFFF;
  for (int shift = 20; shift >= 0; shift -= 4) name += kHex[(stamp >> shift) & 0xF];
  return name + ".PKT";
}

TEST(PacketRun, DebugRunWritesNothingAndWaitingPacketsAreKept) {
  ListBase base;
  MailBase(base, kTextList);
  // Packets still waiting under every name a run started in the next half minute would take
  // first.
  const time_t now = std::time(nullptr);
  std::map<std::string, std::string> waiting;
  for (time_t t = now - 1; t <= now + 30; ++t) {
    waiting[PacketNameAt(t)] = "a packet still waiting for the mailer " + std::to_string(t);
    base.Write("INBOUND/" + PacketNameAt(t), waiting[PacketNameAt(t)]);
  }

  RunResult debug = base.Run({"-T"});
  ASSERT_EQ(debug.exit_code, 0) << debug.out << debug.err << base.Log();
  EXPECT_EQ(PacketsIn(base.Path("INBOUND")), waiting);
  EXPECT_EQ(EntriesOf(base.Path("INBOUND")).size(), waiting.size());
  EXPECT_FALSE(base.Exists("NEWMAIL.FLG"));
  EXPECT_FALSE(Has(base.Log(), "Create Mailpaket")) << base.Log();
  ASSERT_TRUE(base.Exists("WEEKLY.TXT")) << "the debug run made no list to send";

  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  ASSERT_LE(std::time(nullptr), now + 30) << "the runs took too long for the waiting names";
  std::map<std::string, std::string> after = PacketsIn(base.Path("INBOUND"));
  ASSERT_EQ(after.size(), waiting.size() + 1) << base.Log();
  std::string fresh;
  for (const auto& [name, bytes] : after) {
    if (waiting.count(name) == 0) {
      fresh = name;
    } else {
      EXPECT_EQ(bytes, waiting[name]) << name;  // byte for byte as it was
    }
  }
  ASSERT_FALSE(fresh.empty());
  EXPECT_TRUE(ParsePacket(after[fresh]).ok) << fresh;
  // The name of the second packet of the run: the start second plus 65536.
  bool next_name = false;
  for (time_t t = now - 1; t <= now + 30; ++t) next_name |= fresh == PacketNameAt(t + 65536);
  EXPECT_TRUE(next_name) << fresh;
  EXPECT_TRUE(base.Exists("NEWMAIL.FLG")) << base.Log();
}

TEST(PacketRun, HtmlListWritesNoPacketAndSaysWhy) {
  ListBase base;
  MailBase(base,
           "FILELIST WEEKLY.HTM ALL Weekly uploads\r\n  HTMLFORMAT\r\n  AREAHEADER AH.TPL\r\n"
           "  CREATEPKT 2:200/108.7 2:200/108\r\nEND FILELIST\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  const std::string log = base.Log();
  EXPECT_TRUE(base.Exists("WEEKLY.HTM")) << log;
  EXPECT_TRUE(EntriesOf(base.Path("INBOUND")).empty());
  EXPECT_TRUE(Has(log, "No pages to send (WEEKLY.HTM)")) << log;
  EXPECT_FALSE(Has(log, "Create Mailpaket")) << log;
  EXPECT_FALSE(base.Exists("NEWMAIL.FLG"));
}

}  // namespace
