// The end of the run as the program wires it: a list closed with CREATEPKT destinations goes
// out as a packet through the packet writer, and the new-mail notify file follows only a
// packet that was really written.
#include "tabulon/run_end_wiring.h"

#include <sys/resource.h>

#include <csignal>
#include <gtest/gtest.h>

#include "filebase/list_output_files.h"
#include "filebase/run_end.h"
#include "filebase/run_context_util.h"
#include "foundation/list_records.h"
#include "foundation/settings.h"
#include "interchange/packet_test_util.h"
#include "interchange/packet_writer.h"
#include "support/fresh_context.h"

namespace {

rlim_t g_file_size_limit = 0;  // 0: none

// The program's packet writer, under the row's file size limit while it writes.
void SendUnderLimit(const Settings& settings, PacketUnitState& packets, ListRec& list) {
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  if (g_file_size_limit > 0) {
    rlimit small = saved;
    small.rlim_cur = g_file_size_limit;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  SendListAsPacket(settings, packets, list);
  setrlimit(RLIMIT_FSIZE, &saved);
}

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
    TestSettings().debug_mode = c.debug;
    TestSettings().pkt_inbound = "INBOUND\\";
    TestSettings().new_mail_notify_file = "NEWMAIL.FLG";
    TestSettings().start_unix_time = 0x6941ABCD;

    // An open list of the chain with destinations and two pages; the list writer's closing
    // step sends it once it is in its place.
    ConfigOutput config_output;
    auto owned = std::make_unique<ListRec>();
    ListRec& list = *owned;
    config_output.lists.list_def_list.push_back(std::move(owned));
    list.file_name = "LIST.TXT";
    list.title = "New files";
    list.packet_destinations = {Dest(Ftn(2, 200, 108, 7), Ftn(2, 200, 108))};
    RunContext run = TestRunContext(config_output);
    CreateListFile(run.list_files, list, false, run);
    ASSERT_TRUE(WriteListLine(run.list_files, list, std::string(300, 'x')));
    CutListPage(run.list_files, list, true, TestSettings());
    ASSERT_TRUE(WriteListLine(run.list_files, list, "second page"));

    g_file_size_limit = c.file_size_limit;
    BuildPidAndTearLine(run.packets);
    run.calls.send_list_packet = SendUnderLimit;
    run.calls.run_execute_command = RunExecuteCommand;
    run.calls.run_list_archiver = RunListArchiver;
    FinishRun(run, TestSettings());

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
