/*
 * Closes open output lists and checks both the last bytes written to them and which lists go on to
 * the packet writer. A fixture supplies a temporary directory, the configuration holding the lists
 * and a run context whose packet call only records file names. The tests create the list files
 * first, count the open lists and hand that count to the closing call.
 */
#include "filebase/output_list_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "config/list_defs.h"
#include "filebase/list_output_files.h"
#include "filebase/run_context_util.h"
#include "foundation/area_records.h"
#include "foundation/file_base_state.h"
#include "foundation/list_records.h"
#include "foundation/settings.h"
#include "support/fresh_context.h"
#include "template/template_file.h"
#include "template/template_variables.h"
#include "test_util.h"

namespace {

// Stands outside the fixture because the recording lambda captures nothing; SetUp empties it so
// that no names carry over between tests.
std::vector<std::string> packets;

class CloseOutputListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    packets.clear();
    InstallTemplateVariables();
  }
  // The run's context with a packet writer that records the lists it is given.
  RunContext RecordingRun() {
    RunContext run = TestRunContext(config_output_);
    run.calls.send_list_packet = [](const Settings&, PacketUnitState&, ListRec& list) {
      packets.push_back(list.file_name);
    };
    return run;
  }

  static std::unique_ptr<ListRec> MakeList(const std::string& name, bool html) {
    auto list = std::make_unique<ListRec>();
    list->file_name = name;
    list->html_format = html;
    return list;
  }

  TempDir dir_;
  // The run context works on this object itself: lists added after RecordingRun are still found
  // and closed.
  ConfigOutput config_output_;  // the lists the tests close
};

TEST_F(CloseOutputListsTest, IndexListsEndWithTheirGroupFooterAndTheirOwnClosingLine) {
  auto footer = std::make_shared<TemplateRec>();
  footer->body = "GF\r\n";
  auto& slot = config_output_.lists.index_slots[0].lists;
  slot.push_back(MakeList("IDX.HTM", true));
  slot.push_back(MakeList("IDX.TXT", false));
  RunContext run = RecordingRun();
  for (auto& list : slot) {
    list->templates[kTplGroupFooter] = footer;
    CreateListFile(run.list_files, *list, false, run);
  }
  config_output_.lists.list_def_list.push_back(MakeList("ALL.TXT", false));
  CreateListFile(run.list_files, *config_output_.lists.list_def_list.back(), false, run);
  config_output_.lists.index_list_count = 0;  // one index slot in use

  // Two lists in the index slot and ALL.TXT make three.
  const uint32_t open = CountOpenLists(config_output_.lists);
  EXPECT_EQ(open, 3u);
  uint32_t closed = 0;
  CloseOutputLists(closed, open, run);
  EXPECT_EQ(closed, 3u);
  const std::string html = ReadFileBytes(dir_.path() / "IDX.HTM");
  // The expected tail is 13 bytes: 4 for the footer line, 7 for the closing tag and 2 for the line
  // end. The text list gets an empty line in place of the tag, and ALL.TXT, without a footer,
  // holds just that.
  EXPECT_EQ(html.substr(html.size() - 13), "GF\r\n</html>\r\n");
  EXPECT_EQ(ReadFileBytes(dir_.path() / "IDX.TXT"), "GF\r\n\r\n");
  EXPECT_EQ(ReadFileBytes(dir_.path() / "ALL.TXT"), "\r\n");
}

TEST_F(CloseOutputListsTest, OnlyAListWrittenWholeGoesOutAsPacketsAndNotInDebugMode) {
  const struct {
    const char* what;
    bool debug;
    bool fail;
    std::vector<std::string> sent;
  } cases[] = {
      {"sent", false, false, {"MAIL.TXT"}},
      {"debug mode", true, false, {}},
      {"write failed", false, true, {}},
  };
  for (const auto& c : cases) {
    config_output_ = ConfigOutput{};
    RunContext run = RecordingRun();
    packets.clear();
    TestSettings().debug_mode = c.debug;
    config_output_.lists.list_def_list.push_back(MakeList("MAIL.TXT", false));
    config_output_.lists.list_def_list.push_back(MakeList("PLAIN.TXT", false));
    ListRec& mail = *config_output_.lists.list_def_list.front();
    // Only MAIL.TXT gets a destination, so PLAIN.TXT is missing from the expected packets in every
    // case.
    mail.packet_destinations.emplace_back();
    for (auto& list : config_output_.lists.list_def_list)
      CreateListFile(run.list_files, *list, false, run);
    if (c.fail) {
      // Writes to /dev/full fail as on a full disk. The swap comes after the file was created, and
      // dup2 keeps the list's descriptor number, so the failure first shows when the list is
      // closed. The duplicate stays open after close(full).
      const int full = open("/dev/full", O_WRONLY);
      ASSERT_GE(full, 0);
      ASSERT_GE(dup2(full, mail.output_file.fd), 0);
      close(full);
    }
    uint32_t closed = 0;
    CloseOutputLists(closed, CountOpenLists(config_output_.lists), run);
    EXPECT_EQ(packets, c.sent) << c.what;
    // The record is read after closing, so CloseOutputLists must leave it in the configuration.
    EXPECT_EQ(mail.pages.empty(), c.fail) << c.what;  // the last page is cut when it is whole
  }
}

}  // namespace
