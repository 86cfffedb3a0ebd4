// The end of the run as the program wires it: a list closed with CREATEPKT destinations goes
// out as a packet through the packet writer, and the new-mail notify file follows only a
// packet that was really written.
#include "tabulon/run_end_wiring.h"

#include <sys/resource.h>

#include <csignal>
#include <gtest/gtest.h>

#include "filebase/file_base_steps.h"
#include "filebase/run_end.h"
#include "filebase/run_context_util.h"
#include "foundation/settings.h"
#include "interchange/packet_test_util.h"
#include "interchange/packet_writer.h"
#include "support/fresh_context.h"

namespace {

ListRec* g_list = nullptr;

TEST(RunEndWiring, ListPacketAndNotifyFile) {
  struct Case {
    const char* what;
    bool debug;
    rlim_t file_size_limit;  // 0: none
    bool sent;
  } cases[] = {
      {"a normal run", false, 0, true},
      {"debug mode (-T)", true, 0, false},
      {"a packet that cannot be written whole", false, 200, false},
  };
  signal(SIGXFSZ, SIG_IGN);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "inbound");
    FreshContext();  // each row runs as a run of its own
    Cfg().debug_mode = c.debug;
    Cfg().pkt_inbound = "INBOUND\\";
    Cfg().new_mail_notify_file = "NEWMAIL.FLG";
    Cfg().start_unix_time = 0x6941ABCD;
    PacketUnit() = PacketUnitState{};
    BuildPidAndTearLine();
    InstallRunEndWiring();

    ListRec list = FinishedList("LIST.TXT", std::string(300, 'x') + "\r\nsecond page\r\n",
                                {302, 315});
    list.packet_destinations = {Dest(Ftn(2, 200, 108, 7), Ftn(2, 200, 108))};
    g_list = &list;
    // The list writer's closing step sends every closed list with destinations.
    Steps().close_output_lists = [](uint32_t&, uint32_t, RunContext&) { Steps().write_list_packet(g_list); };

    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    if (c.file_size_limit > 0) {
      rlimit small = saved;
      small.rlim_cur = c.file_size_limit;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    FinishTestRun();
    setrlimit(RLIMIT_FSIZE, &saved);

    const std::vector<std::string> inbound = EntriesOf(dir.path() / "inbound");
    EXPECT_EQ(inbound, c.sent ? std::vector<std::string>{"TB41ABCD.PKT"} : std::vector<std::string>{});
    if (c.sent) {
      ParsedPacket packet = ParsePacket(ReadFileBytes(dir.path() / "inbound" / "TB41ABCD.PKT"));
      ASSERT_TRUE(packet.ok);
      EXPECT_EQ(packet.messages.size(), 2u);
    }
    EXPECT_EQ(std::filesystem::exists(dir.path() / "NEWMAIL.FLG"), c.sent);
    EXPECT_EQ(LogHasPrefix("& Newmailnotify (NEWMAIL.FLG) created"), c.sent);
    EXPECT_EQ(LogHasPrefix("* Can't write pkt (INBOUND\\TB41ABCD.PKT)"), c.file_size_limit > 0);
  }
}

}  // namespace
