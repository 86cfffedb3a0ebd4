#include "filebase/list_output_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/list_defs.h"
#include "filebase/area_output_common.h"
#include "filebase/run_context_util.h"
#include "foundation/area_records.h"
#include "foundation/dates.h"
#include "foundation/file_base_state.h"
#include "foundation/list_records.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"
#include "platform/commit_queue.h"
#include "template/template_file.h"
#include "support/fresh_context.h"
#include "template/template_variables.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

class ListFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTemplateVariables();
    // 16 Dec 2026.
    SetPackedNowHook([] { return (46u << 25) | (12u << 21) | (16u << 16); });
  }
  void TearDown() override {
    ReleaseListFiles(files_);
    SetPackedNowHook(nullptr);
  }

  // What the configuration built: the chain of lists the tests add to.
  AreaFileState areas_;
  ConfigOutput config_output_;
  ListFilesState files_;  // what the run keeps of the lists' files

  ListRec& AddList(const std::string& name, bool dynamic = false) {
    auto list = std::make_unique<ListRec>();
    list->file_name = name;
    list->dynamic = dynamic;
    config_output_.lists.list_def_list.push_back(std::move(list));
    return *config_output_.lists.list_def_list.back();
  }
  std::vector<std::string> ChainNames() const {
    std::vector<std::string> names;
    for (const auto& list : config_output_.lists.list_def_list) names.push_back(list->file_name);
    return names;
  }
  // After a failed LIST.TXT: the old list stands alone, the failure is logged and flagged.
  static void ExpectOldListKeptAndReported() {
    EXPECT_EQ(ReadFileBytes("LIST.TXT"), "old list\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator{}), 1);
    EXPECT_TRUE(OutputWriteFailed());
    EXPECT_TRUE(LogHasPart("! Error writing LIST.TXT, Rc: "));
  }

  TempDir dir_;
};

TEST_F(ListFilesTest, PartNamesTakeTheAreaTheNumberAndTheDivisionTag) {
  DivisionRec* division = NewDivisionRec(areas_);
  division->tag = "NET.FIDO";
  AreaRec* area = NewAreaRec(areas_);
  area->tag = "NODES";
  const struct {
    const char* templ;
    int32_t number, fallback;
    int depth;
    bool with_area;
    const char* expected;
  } cases[] = {
      {"P{NUM}.TXT", 0, 1, 0, true, "P1.TXT"},           // 0 is not above 0: the fallback
      {"P{Num}{num}.TXT", 7, 1, 0, true, "P77.TXT"},     // every {Num}, in any case
      {"{ATAG}-{ATag}.TXT", 1, 1, 0, true, "NODES-{ATag}.TXT"},  // only the first {ATag}
      {"X{ATAG}.TXT", 1, 1, 0, false, "X.TXT"},          // removed without a current area
      {"{GTAG}.TXT", 1, 1, 0, true, "NET.FIDO.TXT"},     // depth 0: the whole tag
      {"{GTAG}.TXT", 1, 1, 1, true, "NET.TXT"},          // depth 1: the first part
      {"{GTAG}.TXT", 1, 1, 2, true, "NET.FIDO.TXT"},     // as deep as the tag goes
      {"{GTAG}.TXT", 1, 1, 5, true, "NET.FIDO.TXT"},     // deeper: the whole tag
  };
  for (const auto& c : cases) {
    const AreaContext where{c.with_area ? area : nullptr, division};
    EXPECT_EQ(ExpandPartFileName(where, c.number, c.templ, c.fallback, c.depth), c.expected)
        << c.templ << " depth " << c.depth;
  }
  EXPECT_EQ(ExpandPartFileName(AreaContext{}, 1, "L{GTAG}.TXT", 1, 0), "L.TXT");
  EXPECT_EQ(TakeTagParts("A.B.C.", 2), "A.B");
  EXPECT_EQ(TakeTagParts("ABC", 2), "");
}

TEST_F(ListFilesTest, ListIsWrittenBesideItsFileAndTakesItsPlaceWhenClosed) {
  WriteFileBytes(dir_.path() / "HEAD.TXT", "Header file\r\n");
  WriteFileBytes(dir_.path() / "OUT/LIST.HTM", "old list\r\n");
  // A half list a killed run left beside it goes when the list is made again.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  WriteFileBytes(dir_.path() / "OUT" / (".LIST.HTM." + std::to_string(gone) + ".1"), "half");
  auto title = std::make_shared<TemplateRec>();
  title->body = "Title\r\n";
  ListRec& list = AddList("OUT\\LIST.HTM");
  list.html_format = true;
  list.header_files.push_back({"HEAD.TXT", 0});
  list.templates[kTplListTitle] = title;

  CreateListFile(files_, list, false, TestRunContext(config_output_));
  EXPECT_TRUE(list.open);
  EXPECT_TRUE(LogHasPart("% Creating filelist OUT\\LIST.HTM"));
  // While it is written the old list stays whole.
  EXPECT_EQ(ReadFileBytes("OUT/LIST.HTM"), "old list\r\n");
  EXPECT_TRUE(WriteListLine(files_, list, "</html>"));
  EXPECT_TRUE(CloseListFile(files_, list));
  EXPECT_EQ(ReadFileBytes("OUT/LIST.HTM"),
            "<html>\r\n<!--\r\n  Produced by TABULON v3.10 at 16-Dec-2026\r\n//-->\r\n"
            "Header file\r\nTitle\r\n</html>\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator("OUT"), fs::directory_iterator{}), 1);
  EXPECT_FALSE(OutputWriteFailed());
}

// The disk under the list's temporary file is full from now on.
void FillDiskUnder(ListRec& list) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  ASSERT_GE(dup2(full, list.output_file.fd), 0);
  close(full);
}

TEST_F(ListFilesTest, FailedWriteKeepsTheOldListAndIsReported) {
  WriteFileBytes(dir_.path() / "LIST.TXT", "old list\r\n");
  ListRec& list = AddList("LIST.TXT");
  CreateListFile(files_, list, false, TestRunContext(config_output_));
  ASSERT_NO_FATAL_FAILURE(FillDiskUnder(list));
  // Lines are gathered in blocks: the failure shows when a block is handed over.
  int written = 0;
  while (written < 100000 && WriteListLine(files_, list, "some entry")) ++written;
  EXPECT_GT(written, 0);
  EXPECT_LT(written, 100000);
  EXPECT_TRUE(ListWriteFailed(files_, list));
  EXPECT_FALSE(WriteListLine(files_, list, "no more writes"));
  EXPECT_FALSE(CloseListFile(files_, list));
  ExpectOldListKeptAndReported();
}

TEST_F(ListFilesTest, AFailureInTheLastGatheredBlockShowsAtTheClose) {
  WriteFileBytes(dir_.path() / "LIST.TXT", "old list\r\n");
  ListRec& list = AddList("LIST.TXT");
  CreateListFile(files_, list, false, TestRunContext(config_output_));
  ASSERT_NO_FATAL_FAILURE(FillDiskUnder(list));
  EXPECT_TRUE(WriteListLine(files_, list, "one entry"));  // gathered
  EXPECT_FALSE(CloseListFile(files_, list));
  ExpectOldListKeptAndReported();
}

// The commit queue on for one test: every pending commit completes at its end.
struct CommitQueueOn {
  CommitQueueOn() { UseCommitQueue(true); }
  ~CommitQueueOn() { UseCommitQueue(false); }
};

// A run that ends while it works leaves the commits it handed over to the exit step, which
// completes them after the run's record of its lists' files is gone: a list that cannot be
// put in place then is still logged and counts as output that failed; a list still being
// written lost its temporary file with the run.
TEST_F(ListFilesTest, CommitsLeftPendingByTheRunCompleteAfterIt) {
  WriteFileBytes(dir_.path() / "LIST.TXT", "old list\r\n");
  WriteFileBytes(dir_.path() / "OPEN.TXT", "old open\r\n");
  const CommitQueueOn queue;
  {
    ListFilesState files;
    ListRec& closed = AddList("LIST.TXT");
    ListRec& open = AddList("OPEN.TXT");
    CreateListFile(files, closed, false, TestRunContext(config_output_));
    CreateListFile(files, open, false, TestRunContext(config_output_));
    EXPECT_TRUE(WriteListLine(files, closed, "new list"));
    EXPECT_TRUE(WriteListLine(files, open, "half"));
    ParkListFile(files, open);
    ASSERT_TRUE(CloseListFile(files, closed));
    // The pending commit's file vanishes: neither its flush nor its rename can succeed.
    for (const auto& entry : fs::directory_iterator("."))
      if (entry.path().filename().string().starts_with(".LIST.TXT.")) fs::remove(entry.path());
  }
  EXPECT_FALSE(OutputWriteFailed());
  CompleteAllCommits();
  EXPECT_TRUE(LogHasPart("! Error writing LIST.TXT, Rc: "));
  EXPECT_TRUE(OutputWriteFailed());
  EXPECT_EQ(ReadFileBytes("LIST.TXT"), "old list\r\n");
  EXPECT_EQ(ReadFileBytes("OPEN.TXT"), "old open\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator{}), 2);
}

// Pages closed together: each holds every byte written to it, the last ones gathered in its
// buffer and the ones written before its descriptor was given back alike; a page whose name
// cannot take it (a directory stands there) keeps what stood there and is reported, the others
// take their places all the same, and no temporary file is left.
TEST_F(ListFilesTest, PagesClosedTogetherHoldEveryLineAndAFailureStaysWithItsPage) {
  WriteFileBytes(dir_.path() / "WWW/P1.TXT", "old page 1\r\n");
  fs::create_directories(dir_.path() / "WWW/P2.TXT");
  ListRec& first = AddList("WWW\\P1.TXT");
  ListRec& blocked = AddList("WWW\\P2.TXT");
  ListRec& parked = AddList("WWW\\P3.TXT");
  for (ListRec* page : {&first, &blocked, &parked}) {
    CreateListFile(files_, *page, false, TestRunContext(config_output_));
    EXPECT_TRUE(WriteListLine(files_, *page, "first line of " + page->file_name));
    ParkListFile(files_, *page);
  }
  EXPECT_TRUE(WriteListLine(files_, first, "gathered line"));  // open again, in its buffer
  EXPECT_TRUE(WriteListLine(files_, parked, "last line"));
  ParkListFile(files_, parked);
  CloseListFilesTogether(files_, {&first, &blocked, &parked});

  EXPECT_EQ(ReadFileBytes("WWW/P1.TXT"), "first line of WWW\\P1.TXT\r\ngathered line\r\n");
  EXPECT_EQ(ReadFileBytes("WWW/P3.TXT"), "first line of WWW\\P3.TXT\r\nlast line\r\n");
  EXPECT_TRUE(fs::is_directory("WWW/P2.TXT"));
  EXPECT_TRUE(ListWriteFailed(files_, blocked));
  EXPECT_FALSE(ListWriteFailed(files_, first));
  EXPECT_TRUE(OutputWriteFailed());
  EXPECT_TRUE(LogHasPart("! Error writing WWW\\P2.TXT, Rc: "));
  EXPECT_EQ(std::distance(fs::directory_iterator("WWW"), fs::directory_iterator{}), 3);
}

// The temporaries of this process in a folder (hidden names ending in its number).
std::vector<std::string> OwnTemporaries(const fs::path& dir) {
  std::vector<std::string> found;
  const std::string own = "." + std::to_string(getpid()) + ".";
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.find(own) != std::string::npos) found.push_back(name);
  }
  return found;
}

// A page finished at the end gets its file only then, where a list of the run already made one
// in its folder and its name is plain: until then no temporary file stands for it. It takes
// the old page's permission bits and the place of what a killed run left for it. Where its file
// could not be shown to be makeable then (a folder without a list made yet, missing or not; a
// name outside the portable characters) it is made at once, as any list is.
TEST_F(ListFilesTest, APageFinishedAtTheEndIsMadeThenWhereItsFolderTookAListAlready) {
  WriteFileBytes(dir_.path() / "WWW/P1.TXT", "old page 1\r\n");
  fs::permissions("WWW/P1.TXT", fs::perms(0640));
  WriteFileBytes(dir_.path() / "WWW/.P1.TXT.999999999.0", "left by a killed run");
  fs::create_directories("SIDE");
  ListRec& base = AddList("WWW\\INDEX.TXT");
  ListRec& page = AddList("WWW\\P1.TXT");
  ListRec& odd = AddList("WWW\\P+2.TXT");
  ListRec& side = AddList("SIDE\\P3.TXT");
  ListRec& fresh = AddList("NEW\\P4.TXT");
  const RunContext run = TestRunContext(config_output_);
  CreateListFile(files_, base, false, run);
  ASSERT_EQ(OwnTemporaries("WWW").size(), 1u);
  const struct {
    ListRec* page;
    const char* dir;
    std::size_t made_now;  // temporaries of this process in its folder after its creation
  } cases[] = {
      {&page, "WWW", 1},   // the base's only: the page's file waits
      {&odd, "WWW", 2},    // '+': made at once
      {&side, "SIDE", 1},  // no list made there yet
      {&fresh, "NEW", 1},  // the folder made for it, then the file
  };
  for (const auto& c : cases) {
    CreateListFile(files_, *c.page, false, run, true);
    EXPECT_EQ(OwnTemporaries(c.dir).size(), c.made_now) << c.page->file_name;
    EXPECT_TRUE(WriteListLine(files_, *c.page, "first line of " + c.page->file_name));
    HoldListFile(files_, *c.page);
    EXPECT_TRUE(WriteListLine(files_, *c.page, "last line"));
  }
  CloseListFilesTogether(files_, {&base, &page, &odd, &side, &fresh});

  for (const auto& c : cases)
    EXPECT_FALSE(ListWriteFailed(files_, *c.page)) << c.page->file_name;
  EXPECT_EQ(ReadFileBytes("WWW/P1.TXT"), "first line of WWW\\P1.TXT\r\nlast line\r\n");
  EXPECT_EQ(ReadFileBytes("WWW/P+2.TXT"), "first line of WWW\\P+2.TXT\r\nlast line\r\n");
  EXPECT_EQ(ReadFileBytes("SIDE/P3.TXT"), "first line of SIDE\\P3.TXT\r\nlast line\r\n");
  EXPECT_EQ(ReadFileBytes("NEW/P4.TXT"), "first line of NEW\\P4.TXT\r\nlast line\r\n");
  EXPECT_EQ(fs::status("WWW/P1.TXT").permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_FALSE(fs::exists("WWW/.P1.TXT.999999999.0"));
  EXPECT_EQ(std::distance(fs::directory_iterator("WWW"), fs::directory_iterator{}), 3);
  EXPECT_FALSE(OutputWriteFailed());
}

// A page whose file cannot be made at the end (its folder went meanwhile) keeps its old file
// and is reported as any list whose write failed; the run's output counts as failed.
TEST_F(ListFilesTest, APageWhoseFileCannotBeMadeAtTheEndKeepsItsOldFile) {
  WriteFileBytes(dir_.path() / "WWW/P1.TXT", "old page 1\r\n");
  ListRec& first = AddList("WWW\\FIRST.TXT");
  ListRec& page = AddList("WWW\\P1.TXT");
  const RunContext run = TestRunContext(config_output_);
  CreateListFile(files_, first, false, run);
  ASSERT_TRUE(CloseListFile(files_, first));
  CreateListFile(files_, page, false, run, true);
  EXPECT_TRUE(OwnTemporaries("WWW").empty());
  EXPECT_TRUE(WriteListLine(files_, page, "new page"));
  fs::rename("WWW", "GONE");
  CloseListFilesTogether(files_, {&page});

  EXPECT_TRUE(ListWriteFailed(files_, page));
  EXPECT_TRUE(OutputWriteFailed());
  EXPECT_TRUE(LogHasPart("! Error writing WWW\\P1.TXT, Rc: "));
  EXPECT_EQ(ReadFileBytes("GONE/P1.TXT"), "old page 1\r\n");
  EXPECT_TRUE(OwnTemporaries("GONE").empty());
  EXPECT_FALSE(fs::exists("WWW"));
}

TEST_F(ListFilesTest, PagesAreCutAtMaxMsgSizeAndAtTheEnd) {
  ListRec& list = AddList("MAIL.TXT");
  list.packet_destinations.emplace_back();
  TestSettings().max_msg_size = 16384;
  const RunContext run = TestRunContext(config_output_);
  CreateListFile(files_, list, false, run);
  const TemplateContext ctx = ListTemplateContext(run, list);
  TemplateRec block;
  block.body = std::string(4096, 'x');
  for (int i = 0; i < 3; ++i) {
    CutListPage(files_, list, false, TestSettings());
    WriteListTemplate(files_, list, &block, 2, 0, ctx);
  }
  CutListPage(files_, list, false, TestSettings());
  EXPECT_TRUE(list.pages.empty());  // 12288 bytes: not yet
  WriteListTemplate(files_, list, &block, 2, 0, ctx);
  WriteListLine(files_, list, "ab");
  CutListPage(files_, list, false, TestSettings());  // 16388 bytes: page 1 takes all of it
  ASSERT_EQ(list.pages.size(), 1u);
  EXPECT_EQ(list.pages[0].number, 1);
  EXPECT_EQ(list.pages[0].start, 0u);
  EXPECT_EQ(list.pages[0].length, 16388u);
  WriteListLine(files_, list, "tail");
  CutListPage(files_, list, true, TestSettings());
  // Nothing since the last cut: a page of length 0.
  CutListPage(files_, list, true, TestSettings());
  ASSERT_EQ(list.pages.size(), 3u);
  EXPECT_EQ(list.pages[1].number, 2);
  EXPECT_EQ(list.pages[1].start, 16388u);
  EXPECT_EQ(list.pages[1].length, 6u);
  EXPECT_EQ(list.pages[2].number, 3);
  EXPECT_EQ(list.pages[2].length, 0u);
  EXPECT_EQ(list.largest_page, 16388u);

  // No pages for a list that is not sent, nor for an HTML list.
  ListRec& plain = AddList("PLAIN.TXT");
  ListRec& html = AddList("MAIL.HTM");
  html.html_format = true;
  html.packet_destinations.emplace_back();
  for (ListRec* other : {&plain, &html}) {
    CreateListFile(files_, *other, false, TestRunContext(config_output_));
    CutListPage(files_, *other, true, TestSettings());
    EXPECT_TRUE(other->pages.empty()) << other->file_name;
  }
}

TEST_F(ListFilesTest, DynamicPartsStayBehindTheirListAndAreNumberedInTurn) {
  DivisionRec* first = NewDivisionRec(areas_);
  first->tag = "ONE";
  DivisionRec* second = NewDivisionRec(areas_);
  second->tag = "TWO";
  ListRec& dynamic = AddList("P{NUM}{GTAG}.TXT", true);
  dynamic.title = "Part {NUM}";
  SelectionItemRec item;
  item.type = kSelectGroup;
  item.value = "{GTAG}";
  dynamic.filter.push_back(item);
  AddList("ALL.TXT");
  AddList("D2.TXT", true);

  ListRec* part = StartListPart(files_, config_output_.lists, dynamic, {nullptr, first});
  EXPECT_EQ(ChainNames(), (std::vector<std::string>{"P{NUM}{GTAG}.TXT", "ALL.TXT", "P1ONE.TXT",
                                                    "D2.TXT"}));
  EXPECT_TRUE(part->generated_part);
  EXPECT_FALSE(part->dynamic);
  EXPECT_EQ(part->title, "Part 1");
  EXPECT_EQ(part->filter[0].value, "ONE");
  EXPECT_EQ(PartSourceList(files_, *part), &dynamic);

  // A part whose file was never made serves the next division, named for it.
  const AreaContext in_second{nullptr, second};
  EXPECT_EQ(StartListPart(files_, config_output_.lists, dynamic, in_second), part);
  EXPECT_EQ(part->file_name, "P1TWO.TXT");
  EXPECT_EQ(part->filter[0].value, "TWO");

  CreateListFile(files_, *part, false, TestRunContext(config_output_));
  NextListPartNumber(files_, *part);
  EXPECT_EQ(dynamic.part_number, 1);
  ListRec* next = StartListPart(files_, config_output_.lists, dynamic, in_second);
  EXPECT_NE(next, part);
  EXPECT_EQ(next->file_name, "P2TWO.TXT");
  EXPECT_EQ(ChainNames(), (std::vector<std::string>{"P{NUM}{GTAG}.TXT", "ALL.TXT", "P1TWO.TXT",
                                                    "P2TWO.TXT", "D2.TXT"}));
  // A parked part reopens for appending.
  ParkListFile(files_, *part);
  EXPECT_FALSE(part->output_file.IsOpen());
  EXPECT_TRUE(WriteListLine(files_, *part, "line"));
  EXPECT_TRUE(CloseListFile(files_, *part));
  EXPECT_EQ(ReadFileBytes("P1TWO.TXT"), "line\r\n");
}

TEST_F(ListFilesTest, ListSplitPerAreaIsNamedForEachAreaAndCountsOnlyCreatedFiles) {
  AreaRec* area = NewAreaRec(areas_);
  area->tag = "GAMES";
  const AreaContext where{area, nullptr};
  ListRec& list = AddList("unused", true);
  list.part_counter = 0;
  list.part_number = -1;
  list.sub_index_name = "A{NUM}-{ATAG}.TXT";
  list.sub_index_title = "Area {ATAG}";
  EXPECT_EQ(StartListPart(files_, config_output_.lists, list, where), &list);
  EXPECT_EQ(list.file_name, "A1-GAMES.TXT");
  EXPECT_EQ(list.title, "Area GAMES");
  EXPECT_FALSE(list.dynamic);
  CloseListPart(list);
  EXPECT_TRUE(list.dynamic);
  StartListPart(files_, config_output_.lists, list, where);
  CreateListFile(files_, list, false, TestRunContext(config_output_));
  NextListPartNumber(files_, list);
  EXPECT_TRUE(CloseListFile(files_, list));
  CloseListPart(list);
  StartListPart(files_, config_output_.lists, list, where);
  EXPECT_EQ(list.file_name, "A2-GAMES.TXT");
  EXPECT_TRUE(fs::exists("A1-GAMES.TXT"));
}

TEST_F(ListFilesTest, AnnounceListLosesItsOldFileOnlyWhenNoNewOneWasWritten) {
  WriteFileBytes(dir_.path() / "ANN.TXT", "old\r\n");
  WriteFileBytes(dir_.path() / "ANN2.TXT", "old\r\n");
  ListRec& quiet = AddList("ANN.TXT");
  quiet.type = kListAnnounce;
  ListRec& busy = AddList("ANN2.TXT");
  busy.type = kListAnnounce;
  CreateListFile(files_, quiet, true, TestRunContext(config_output_));
  CreateListFile(files_, busy, true, TestRunContext(config_output_));
  EXPECT_TRUE(fs::exists("ANN.TXT"));  // kept while the run lasts
  CreateListFile(files_, busy, false, TestRunContext(config_output_));
  WriteListLine(files_, busy, "new");
  CloseListFile(files_, busy);
  ClosePendingAnnounceLists(files_, config_output_.lists);
  EXPECT_FALSE(fs::exists("ANN.TXT"));
  EXPECT_EQ(ReadFileBytes("ANN2.TXT"), "new\r\n");
}


// A list's folder is made when it is missing, once; a list whose folder cannot be made (a
// file stands in its way) ends the run with the path's exit code, and no list is made there.
TEST_F(ListFilesTest, MissingListFoldersAreMadeOnceAndAFolderThatCannotBeMadeEndsTheRun) {
  WriteFileBytes(dir_.path() / "B.DAT", "a file\r\n");
  struct Case {
    const char* name;
    const char* created_folder;  // the "Create path" line's folder; nullptr: none
    bool halts;
  } cases[] = {
      {"NEW\\DEEP\\A.TXT", "NEW\\DEEP\\", false},  // two folders made
      {"NEW\\DEEP\\B.TXT", nullptr, false},        // the folder is there now
      {"new\\deep\\C.TXT", nullptr, false},        // found in any case
      {"TOP.TXT", nullptr, false},                 // the current folder
      {"B.DAT\\X\\D.TXT", "B.DAT\\X\\", true},     // a file in the way
  };
  for (const Case& c : cases) {
    CapturedLog().clear();
    ListRec& list = AddList(c.name);
    bool halted = false;
    try {
      CreateListFile(files_, list, false, TestRunContext(config_output_));
    } catch (const RunHalt& halt) {
      halted = true;
      EXPECT_EQ(halt.code, 55) << c.name;
    }
    EXPECT_EQ(halted, c.halts) << c.name;
    EXPECT_EQ(list.open, !c.halts) << c.name;
    std::vector<std::string> expected{std::string("% Creating filelist ") + c.name};
    if (c.created_folder != nullptr)
      expected.push_back(std::string("& Create path ") + c.created_folder);
    EXPECT_EQ(CapturedLog(), expected) << c.name;
    if (list.open) {
      EXPECT_TRUE(WriteListLine(files_, list, c.name));
      EXPECT_TRUE(CloseListFile(files_, list));
    }
  }
  EXPECT_EQ(ReadFileBytes("NEW/DEEP/A.TXT"), "NEW\\DEEP\\A.TXT\r\n");
  EXPECT_EQ(ReadFileBytes("NEW/DEEP/C.TXT"), "new\\deep\\C.TXT\r\n");
  EXPECT_EQ(ReadFileBytes("TOP.TXT"), "TOP.TXT\r\n");
  EXPECT_TRUE(fs::is_regular_file(dir_.path() / "B.DAT"));
}

}  // namespace
