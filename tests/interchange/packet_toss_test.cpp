// Packets written by the packet writer, tossed by a real tosser (Debian's crashmail) into *.MSG
// directories: nothing may be rejected, and every message keeps its subject, names and text.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "interchange/packet_test_util.h"
#include "interchange/packet_writer.h"

namespace {

// Runs a program found through PATH with the arguments, output to `log`; its exit status, or
// -1 when it did not end normally (127 when it could not be started).
int RunTool(const std::vector<std::string>& args, const std::filesystem::path& log) {
  pid_t pid = fork();
  if (pid == 0) {
    FILE* out = freopen(log.c_str(), "w", stdout);
    if (out != nullptr) dup2(fileno(stdout), STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A field of a *.MSG header: the text up to its NUL.
std::string MsgField(const std::string& msg, std::size_t offset, std::size_t size) {
  std::string field = msg.substr(offset, size);
  return field.substr(0, field.find('\0'));
}

struct TossedMessage {
  std::string from, to, subject, text;
};

// The messages of a *.MSG directory in the order of their numbers.
std::vector<TossedMessage> MessagesIn(const std::filesystem::path& dir) {
  std::vector<std::pair<int, std::filesystem::path>> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".msg") {
      files.emplace_back(std::stoi(name), e.path());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<TossedMessage> messages;
  for (const auto& [number, path] : files) {
    std::string msg = ReadFileBytes(path);
    if (msg.size() < 190) continue;  // the 190-byte header in front of the text
    std::string text = msg.substr(190);
    messages.push_back({MsgField(msg, 0, 36), MsgField(msg, 36, 36), MsgField(msg, 72, 72),
                        text.substr(0, text.find('\0'))});
  }
  return messages;
}

std::string TosserSettings(const std::filesystem::path& base) {
  auto path = [&](const char* sub) { return "\"" + (base / sub).string() + "\""; };
  return "SYSOP \"Test Sysop\"\n"
         "LOGFILE " + path("crashmail.log") + "\n"
         "INBOUND " + path("tosser/inbound") + "\n"
         "OUTBOUND " + path("tosser/outbound") + "\n"
         "TEMPDIR " + path("tosser/temp") + "\n"
         "CREATEPKTDIR " + path("tosser/temp") + "\n"
         "PACKETDIR " + path("tosser/outbound") + "\n"
         "STATSFILE " + path("tosser/temp/stats") + "\n"
         "DUPEFILE " + path("tosser/temp/dupes") + " 200\n"
         "DUPEMODE BAD\n"
         "AKA 2:200/108.0\n"
         "NODE 2:200/108.7 \"\" \"\"\n"
         "NETMAIL \"NETMAIL\" 2:200/108.0 MSG " + path("netmail") + "\n"
         "AREA \"BAD\" 2:200/108.0 MSG " + path("bad") + "\n"
         "AREA \"TB.FILES\" 2:200/108.0 MSG " + path("echo") + "\n"
         "EXPORT 2:200/108.7\n";
}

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
    for (const char* sub : {"inbound", "tosser/inbound", "tosser/outbound", "tosser/temp",
                            "netmail", "echo", "bad"}) {
      std::filesystem::create_directories(dir.path() / sub);
    }
    PacketUnit() = PacketUnitState{};
    BuildPidAndTearLine();
    Cfg().pkt_inbound = "INBOUND\\";
    Cfg().start_unix_time = 0x6941ABCD;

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
    dest.to_name = c.area_tag.empty() ? "Test Sysop" : "";
    dest.subject = "New uploads";
    dest.origin_line = "Test BBS";
    dest.kludge_flags = kKludgeSeenBy | kKludgePath;
    list.packet_destinations = {dest};
    WriteListPacket(list);
    ASSERT_TRUE(PacketUnit().packet_written);

    WriteFileBytes(dir.path() / "crashmail.prefs", TosserSettings(dir.path()));
    std::filesystem::path packet = dir.path() / "inbound" / "TB41ABCD.PKT";
    int status = RunTool({"crashmail", "SETTINGS", (dir.path() / "crashmail.prefs").string(),
                          "TOSSFILE", packet.string()},
                         dir.path() / "output.txt");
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
