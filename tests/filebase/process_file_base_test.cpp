#include "filebase/process_file_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/run_display.h"
#include "filebase/dupe_check.h"
#include "filebase/file_base_steps.h"
#include "filebase/run_context.h"
#include "foundation/area_records.h"
#include "foundation/file_base_state.h"
#include "foundation/list_records.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "support/fresh_context.h"
#include "support/recording_display.h"
#include "test_util.h"

namespace {

std::vector<std::string> visited;  // full tags of the areas read, "index <k> <top>" calls
std::string screen;

// The main window's text goes to `screen`.
class ScreenDisplay : public HeadlessDisplay {
 public:
  void WriteMain(std::string_view text) override { screen += text; }
};
uint32_t entries_per_area = 0;      // file count the reader reports
uint32_t listed_for_slot0 = 0;
uint32_t slot0_level_set = 0;

class WalkTest : public ::testing::Test {
 protected:
  // Also called for each row of a table: every row starts from a fresh context.
  void SetUp() override {
    FreshContext();
    SetDisplay(&display_);
    visited.clear();
    screen.clear();
    // The walk's areas have no list on disk: their FILES.BBS is not rewritten.
    for (const char* mask : {"*", "*.*"}) {
      SelectionItemRec every_area;
      every_area.type = kSelectArea;
      every_area.value = mask;
      Cfg().no_write_files_bbs_list.push_back(every_area);
    }
    entries_per_area = 0;
    listed_for_slot0 = 0;
    slot0_level_set = 0;
    Cfg().ktx_processing = false;
    Steps().read_area_list = [](const RunContext& run) {
      visited.push_back(GetAreaFullTag(run.where.area, run.where.division));
      FileBaseRun().area_has_entries = entries_per_area > 0;
    };
    Steps().write_bbs_totals = [](const RunContext&) {
      FileBaseRun().area_bbs_totals.file_count = entries_per_area;
      FileBaseRun().area_bbs_totals.bytes = 2048;
    };
  }

  DivisionRec* Division(const std::string& tag, uint16_t depth, bool as_default = false) {
    DivisionRec* d = NewDivisionRec();
    d->tag = tag;
    d->depth = depth;
    d->title = "Title of " + tag;
    AreaFileState& s = AreaFile();
    if (as_default) {
      s.default_division = d;
    } else {
      DivisionRec** link = &s.division_list;
      while (*link) link = &(*link)->next;
      *link = d;
    }
    return d;
  }
  AreaRec* Area(DivisionRec* d, const std::string& tag) {
    AreaRec* a = NewAreaRec();
    a->tag = tag;
    a->download_dir = "C:\\FILES\\" + tag + "\\";
    a->description = "About " + tag;
    AreaRec** link = &d->areas;
    while (*link) link = &(*link)->next;
    *link = a;
    ++AreaFile().area_count;
    return a;
  }
  // NOPROCESS selects the areas of these full tags.
  static void Exclude(const std::vector<std::string>& full_tags) {
    for (const std::string& tag : full_tags) {
      SelectionItemRec item;
      item.type = kSelectArea;
      item.value = tag;
      Cfg().no_process_list.push_back(item);
    }
  }

  void TearDown() override {
    SetDisplay(nullptr);
    Cfg().no_process_list.clear();
    Cfg().no_write_files_bbs_list.clear();
  }

  ScreenDisplay display_;
  TempDir dir_;
};

TEST_F(WalkTest, DefaultDivisionPlacement) {
  struct Case {
    bool at_front;
    std::vector<std::string> order;
  };
  for (const Case& c : {Case{false, {"GAMES.A1", "GAMES.A2", "TOOLS.T1", "LOOSE"}},
                        Case{true, {"LOOSE", "GAMES.A1", "GAMES.A2", "TOOLS.T1"}}}) {
    SetUp();
    Cfg().main_group_at_front = c.at_front;
    DivisionRec* games = Division("GAMES", 1);
    Area(games, "A1");
    Area(games, "A2");
    Area(Division("TOOLS", 1), "T1");
    Area(Division("", 0, true), "LOOSE");
    ProcessFileBase();
    EXPECT_EQ(visited, c.order);
    EXPECT_TRUE(LogHasLine("% Areas without FileDivision"));
    EXPECT_TRUE(LogHasLine("% FileDivision GAMES - Title of GAMES"));
    EXPECT_EQ(FileBaseRun().areas_processed, 4u);
    // "FileDivisionEnd" only between named divisions of the same depth.
    EXPECT_EQ(std::count(CapturedLog().begin(), CapturedLog().end(), "% FileDivisionEnd"), 1);
  }
}

TEST_F(WalkTest, DefaultDivisionIsLinkedOnce) {
  Area(Division("GAMES", 1), "A1");
  Area(Division("", 0, true), "LOOSE");
  LinkDefaultDivision(true);
  ProcessFileBase();  // links it again: the list must stay a list
  EXPECT_EQ(visited, (std::vector<std::string>{"LOOSE", "GAMES.A1"}));
}

TEST_F(WalkTest, AreaFileWithoutDivisionsShowsNoHeading) {
  DivisionRec* def = Division("", 0, true);
  Area(def, "ONE");
  Area(def, "TWO");
  ProcessFileBase();
  EXPECT_EQ(visited, (std::vector<std::string>{"ONE", "TWO"}));
  for (const std::string& l : CapturedLog()) {
    EXPECT_EQ(l.find("FileDivision"), std::string::npos) << l;
    EXPECT_EQ(l.find("Areas without"), std::string::npos) << l;
  }
  EXPECT_TRUE(LogHasLine("* Empty area (ONE)"));
  EXPECT_TRUE(LogHasLine("% Processing area TWO"));
  EXPECT_TRUE(LogHasLine("# \xC3\xC4" "File C:\\FILES\\TWO\\FILES.BBS"));
  EXPECT_TRUE(LogHasLine("# \xC0\xC4" "Desc About TWO"));
  // The description store is gone after every area.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "!TBN!.!!!"));
}

TEST_F(WalkTest, NoProcessAreasAreOnlyLogged) {
  DivisionRec* all_out = Division("OUT", 1);
  Area(all_out, "X1");
  DivisionRec* mixed = Division("MIX", 1);
  Area(mixed, "X2");
  AreaRec* kept = Area(mixed, "K");
  kept->list_file = "D:\\LISTS\\K.BBS";
  Exclude({"OUT.X1", "MIX.X2"});
  entries_per_area = 3;
  ProcessFileBase();
  EXPECT_EQ(visited, std::vector<std::string>{"MIX.K"});
  EXPECT_TRUE(LogHasLine("% No process C:\\FILES\\X1\\FILES.BBS"));
  EXPECT_TRUE(LogHasLine("# \xC0\xC4" "Area OUT.X1, About X1"));
  EXPECT_FALSE(LogHasLine("% FileDivision OUT - Title of OUT"));  // all its areas left out
  EXPECT_TRUE(LogHasLine("% FileDivision MIX - Title of MIX"));
  EXPECT_TRUE(LogHasLine("# \xC3\xC4" "File D:\\LISTS\\K.BBS"));
  EXPECT_FALSE(LogHasLine("* Empty area (MIX.K)"));
  const FileBaseRunState& run = FileBaseRun();
  EXPECT_EQ(run.areas_processed, 1u);
  EXPECT_EQ(run.areas_done, 3u);
  EXPECT_EQ(run.files_written, 3u);
  EXPECT_DOUBLE_EQ(run.kbytes_written, 2.0);
  EXPECT_NE(screen.find("\x12~3~ \r\n"), std::string::npos);
}

TEST_F(WalkTest, DescriptionStoreThatCannotBeCreatedEndsWith54) {
  std::filesystem::create_directory(dir_.path() / "!TBN!.!!!");  // a directory in its place
  Area(Division("", 0, true), "ONE");
  try {
    ProcessFileBase();
    FAIL() << "no halt";
  } catch (const RunHalt& halt) {
    EXPECT_EQ(halt.code, 54);
    EXPECT_EQ(::Run().error_detail, "!TBN!.!!!");
  }
}

TEST_F(WalkTest, DupeCheckSetUp) {
  struct Case {
    uint8_t mode;
    bool requested;
    bool has_dupe_list;
    const char* message;  // nullptr: none
    uint8_t mode_after;
  };
  const Case cases[] = {
      {1, true, false, "! Can't create TABULON.DUP, dupecheck disabled.", 1},
      {2, true, false, "! No Dupelist defined, dupecheck disabled.", 1},
      {3, true, true, nullptr, 3},
      {2, false, false, nullptr, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    Cfg().dupe_check_mode = c.mode;
    Cfg().dupe_check_requested = c.requested;
    ListDefs().dupe_list_defined = c.has_dupe_list;
    ProcessFileBase();
    EXPECT_EQ(CapturedLog().size(), c.message ? 1u : 0u) << int(c.mode);
    if (c.message) {
      EXPECT_EQ(CapturedLog()[0], c.message);
    }
    EXPECT_EQ(DupeCheckIsOn(), c.mode_after == 2 || c.mode_after == 3) << int(c.mode);
    EXPECT_EQ(Cfg().dupe_check_mode, c.mode);  // the settings keep the configured mode
  }
}

TEST_F(WalkTest, IndexLevelsFollowTheDivisionTree) {
  // TOP (1) > TOP.A (2) > TOP.A.X (3), TOP.SUB (2) > TOP.SUB.DEEP (3), then NEXT (1); one
  // used index slot. Only DEEP has entries: the earlier siblings TOP.A and TOP.A.X are no
  // ancestors of it and get no levels.
  DivisionRec* top = Division("TOP", 1);
  DivisionRec* sibling = Division("TOP.A", 2);
  DivisionRec* sibling_child = Division("TOP.A.X", 3);
  DivisionRec* sub = Division("TOP.SUB", 2);
  DivisionRec* deep = Division("TOP.SUB.DEEP", 3);
  DivisionRec* next = Division("NEXT", 1);
  Area(top, "EMPTY");
  AreaRec* deep_area = Area(deep, "D");
  Area(next, "N");
  (void)sub;
  entries_per_area = 1;
  Steps().used_index_slots = [] { return 1; };
  Steps().index_slot_level_set = [](int) { return &slot0_level_set; };
  Steps().index_slot_list_name = [](int) { return std::string("INDEX.HTM"); };
  Steps().count_index_entries = [](int, uint32_t& any, uint32_t& listed, const RunContext& run) {
    const bool in_deep = run.where.area->tag == "D";
    any = 1;
    listed = in_deep ? 1 : 0;
  };
  Steps().write_index_level = [](int k, DivisionRec* top_division, RunContext& run) {
    const DivisionRec* cur = run.where.division;
    visited.push_back("index " + std::to_string(k) + " " + top_division->tag + " before " +
                      (cur ? cur->tag : std::string("end")));
  };
  ProcessFileBase();
  EXPECT_EQ(visited, (std::vector<std::string>{"TOP.EMPTY", "TOP.SUB.DEEP.D",
                                               "index 0 TOP before NEXT", "NEXT.N",
                                               "index 0 NEXT before end"}));
  EXPECT_EQ(slot0_level_set, DepthBits(1, 3));
  EXPECT_EQ(deep_area->index_bits, 1u);
  EXPECT_EQ(top->index_level_sets[0], DepthBits(1, 2));
  EXPECT_EQ(sub->index_level_sets[0], DepthBits(1, 2));
  EXPECT_EQ(deep->index_level_sets[0], DepthBits(3, 3));
  EXPECT_EQ(next->index_level_sets[0], 0u);
  EXPECT_EQ(sibling->index_level_sets[0], 0u);
  EXPECT_EQ(sibling_child->index_level_sets[0], 0u);
  // SUB has no areas: it is not marked as a division without listable entries.
  EXPECT_EQ(sub->counter, 0u);
  EXPECT_TRUE(LogHasLine("% Processing indexlist INDEX.HTM"));
}

TEST_F(WalkTest, ListFilesAreCreatedAsTheRunStarts) {
  struct Case {
    bool index_there;
    std::vector<std::string> created;
    bool announce_off;
  };
  for (const Case& c : {Case{true, {"ALL.TXT", "ANN.TXT erase"}, false},
                        Case{false, {"ALL.TXT", "ANN.TXT erase"}, true}}) {
    SetUp();
    struct Def {
      const char* name;
      uint8_t type;
      bool dynamic;
    };
    for (const Def& d : {Def{"ALL.TXT", kListAll, false}, Def{"DYN.TXT", kListAll, true},
                         Def{"ORPHANS.TXT", kListOrphan, false},
                         Def{"ANN.TXT", kListAnnounce, false}}) {
      auto list = std::make_unique<ListRec>();
      list->file_name = d.name;
      list->type = d.type;
      list->dynamic = d.dynamic;
      ListDefs().list_def_list.push_back(std::move(list));
    }
    Cfg().announce_index_path = "TBNANNO.IDX";
    if (c.index_there) WriteFileBytes(dir_.path() / "tbnanno.idx", "");
    static std::string announce_path;  // the run's announce index as the lists are created
    Steps().create_list_file = [](ListRec* list, bool erase_only, const RunContext& run) {
      visited.push_back(list->file_name + (erase_only ? " erase" : ""));
      announce_path = run.announce_index_path;
    };
    ProcessFileBase();
    EXPECT_EQ(visited, c.created);
    EXPECT_EQ(LogHasLine("! Can't open indexfile, announce disabled."), c.announce_off);
    EXPECT_EQ(announce_path, c.announce_off ? "" : "TBNANNO.IDX");
    EXPECT_EQ(Cfg().announce_index_path, "TBNANNO.IDX");  // the settings keep the path
    EXPECT_NE(screen.find("Create filelist:  ~ALL.TXT~\r\n"), std::string::npos);
    EXPECT_EQ(screen.find("ANN.TXT"), std::string::npos);
    std::filesystem::remove(dir_.path() / "tbnanno.idx");
  }
  ListDefs() = ListDefState{};
}

TEST_F(WalkTest, GroupTitlePendsForEveryBlockOnNonDynamicLists) {
  for (bool dynamic : {false, true}) {
    auto list = std::make_unique<ListRec>();
    list->file_name = dynamic ? "DYN.TXT" : "ALL.TXT";
    list->dynamic = dynamic;
    ListDefs().list_def_list.push_back(std::move(list));
  }
  Area(Division("TOP", 1), "A");
  Area(Division("TOP.SUB", 2), "B");  // deeper: the block goes on
  Area(Division("NEXT", 1), "C");
  Steps().read_area_list = [](const RunContext& run) {
    const auto& chain = ListDefs().list_def_list;
    const DivisionRec* pending = chain[0]->division;
    visited.push_back(GetAreaFullTag(run.where.area, run.where.division) + " " +
                      (pending ? pending->tag : "-") +
                      (chain[1]->division ? " dynamic too" : ""));
  };
  ProcessFileBase();
  EXPECT_EQ(visited, (std::vector<std::string>{"TOP.A TOP", "TOP.SUB.B TOP", "NEXT.C NEXT"}));
  ListDefs() = ListDefState{};
}

// What a run shows as it goes: the start, each area's row with its reading bar and count, the
// areas done against the right bar, and the free memory after every read and every area.
TEST_F(WalkTest, ProgressOfARunReachesTheDisplay) {
  // No lists: only the walk's own progress.
  RecordingDisplay shown;
  SetDisplay(&shown);
  DivisionRec* loose = Division("", 0, true);
  Area(loose, "ONE");
  Area(loose, "TWO");
  ProcessFileBase();
  const std::string one_row = BuildAreaScreenLine("ONE", 0, "C:\\FILES\\ONE\\FILES.BBS");
  const std::string two_row = BuildAreaScreenLine("TWO", 0, "C:\\FILES\\TWO\\FILES.BBS");
  EXPECT_EQ(shown.calls, (std::vector<std::string>{
                             "memory", "main \r\n",
                             "main \r\n", "start left  RD |", "main  ~Processing " + one_row,
                             "memory", "memory", "main \r\x12~0~ \r\n", "update right 1/2",
                             "start left  RD |", "main  ~Processing " + two_row,
                             "memory", "memory", "main \r\x12~0~ \r\n", "update right 2/2"}));
}

TEST(AreaScreenLineTest, PaddedCutAndDotted) {
  std::string line = BuildAreaScreenLine("GAMES.A1", 12, "C:\\FILES\\A1\\FILES.BBS");
  EXPECT_EQ(line.substr(0, 31), "~[~GAMES.A1    ~]~ C:\\FILES\\A1\\");
  EXPECT_EQ(line.size(), 72u);
  EXPECT_EQ(line.substr(31, 4), "~ ..");
  std::string long_line = BuildAreaScreenLine("A", 1, std::string(90, 'X') + "\\FILES.BBS");
  EXPECT_EQ(long_line.size(), 72u);
  EXPECT_EQ(long_line.substr(60, 6), "XX~ ..");
}

}  // namespace
