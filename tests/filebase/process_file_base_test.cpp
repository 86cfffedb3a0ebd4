#include "filebase/process_file_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "console/run_display.h"
#include "filebase/dupe_check.h"
#include "foundation/area_records.h"
#include "foundation/file_base_state.h"
#include "config/config_output.h"
#include "foundation/list_records.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "support/fresh_context.h"
#include "support/recording_display.h"
#include "test_util.h"

namespace {

std::string screen;
std::vector<std::string> pending_titles;  // what the lists had pending as each area started

// The index marks of the divisions and areas as the walk left them, by tag (the run's end
// frees the records).
struct IndexMarks {
  std::map<std::string, uint32_t> level_sets;  // index_level_sets[0] of each division
  std::map<std::string, uint32_t> counters;    // counter of each division
  std::map<std::string, uint32_t> area_bits;   // index_bits of each area
};
IndexMarks marks_at_end;

// The main window's text goes to `screen`. As an area's row is shown (just before its list is
// read), the group titles pending on the lists of the chain are noted; as the run's end starts
// (its FIN label), the index marks.
class ScreenDisplay : public HeadlessDisplay {
 public:
  const ListDefState* lists = nullptr;  // the run's lists
  void StartProgress(std::string_view label, std::string_view, StatusWindow) override {
    if (label.find("FIN") == std::string_view::npos) return;
    marks_at_end = IndexMarks{};
    for (const DivisionRec* d = AreaFile().division_list; d; d = d->next) {
      marks_at_end.level_sets[d->tag] = d->index_level_sets[0];
      marks_at_end.counters[d->tag] = d->counter;
      for (const AreaRec* a = d->areas; a; a = a->next) marks_at_end.area_bits[a->tag] = a->index_bits;
    }
  }
  void WriteMain(std::string_view text) override {
    screen += text;
    if (text.rfind(" ~Processing ", 0) != 0 || lists->list_def_list.size() < 2) return;
    const auto& chain = lists->list_def_list;
    const DivisionRec* pending = chain[0]->division;
    // The row names the area by its full tag: "~[~" tag (padded) "~]~".
    const std::size_t from = text.find("~[~") + 3;
    std::string tag(text.substr(from, text.find("~]~") - from));
    tag.erase(tag.find_last_not_of(' ') + 1);
    pending_titles.push_back(tag + " " + (pending ? pending->tag : "-") +
                             (chain[1]->division ? " dynamic too" : ""));
  }
};

// The run's end logs its statistics ('$') and times ('*'); what the set-up and the walk
// logged is the rest.
std::vector<std::string> LogBeforeTheEnd() {
  std::vector<std::string> lines;
  for (const std::string& line : CapturedLog())
    if (line[0] != '$' && line.rfind("* Runtime: ", 0) != 0 && line.rfind("* Active ", 0) != 0)
      lines.push_back(line);
  return lines;
}

// The full tags of the areas read and the index lists written, in the order of the run.
std::vector<std::string> Visited() {
  std::vector<std::string> visited;
  for (const std::string& line : CapturedLog()) {
    for (const char* prefix : {"% Processing area ", "% Processing indexlist "}) {
      const std::string_view p(prefix);
      if (line.rfind(p, 0) != 0) continue;
      const std::string what = line.substr(p.size());
      visited.push_back(p.find("indexlist") != std::string_view::npos ? "index " + what : what);
    }
  }
  return visited;
}

class WalkTest : public ::testing::Test {
 protected:
  // Also called for each row of a table: every row starts from a fresh context.
  void SetUp() override {
    FreshContext();
    config_output_ = ConfigOutput{};
    display_.lists = &config_output_.lists;
    SetDisplay(&display_);
    screen.clear();
    pending_titles.clear();
    // The walk's lists are not rewritten.
    for (const char* mask : {"*", "*.*"}) {
      SelectionItemRec every_area;
      every_area.type = kSelectArea;
      every_area.value = mask;
      Cfg().no_write_files_bbs_list.push_back(every_area);
    }
    Cfg().ktx_processing = false;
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
  // An area with its download directory under FILES and its FILES.BBS there, holding an entry
  // for each of `files` (name and size), each on the disk.
  AreaRec* Area(DivisionRec* d, const std::string& tag,
                const std::vector<std::pair<std::string, std::size_t>>& files = {}) {
    AreaRec* a = NewAreaRec();
    a->tag = tag;
    a->download_dir = "FILES\\" + tag + "\\";
    a->description = "About " + tag;
    std::string list;
    for (const auto& [name, size] : files) {
      WriteFileBytes(dir_.path() / "FILES" / tag / name, std::string(size, 'x'));
      list += name + "  About " + name + "\r\n";
    }
    WriteFileBytes(dir_.path() / "FILES" / tag / "FILES.BBS", list);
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
  ConfigOutput config_output_;  // the lists the configuration defined for the run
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
    const FileBaseRunState run = ProcessFileBase(Cfg(), config_output_, AreaFile(), {});
    EXPECT_EQ(Visited(), c.order);
    EXPECT_TRUE(LogHasLine("% Areas without FileDivision"));
    EXPECT_TRUE(LogHasLine("% FileDivision GAMES - Title of GAMES"));
    EXPECT_EQ(run.areas_processed, 4u);
    // "FileDivisionEnd" only between named divisions of the same depth.
    EXPECT_EQ(std::count(CapturedLog().begin(), CapturedLog().end(), "% FileDivisionEnd"), 1);
  }
}

TEST_F(WalkTest, DefaultDivisionIsLinkedOnce) {
  Area(Division("GAMES", 1), "A1");
  Area(Division("", 0, true), "LOOSE");
  LinkDefaultDivision(AreaFile(), true);
  ProcessFileBase(Cfg(), config_output_, AreaFile(), {});  // links it again: the list must stay a list
  EXPECT_EQ(Visited(), (std::vector<std::string>{"LOOSE", "GAMES.A1"}));
}

TEST_F(WalkTest, AreaFileWithoutDivisionsShowsNoHeading) {
  DivisionRec* def = Division("", 0, true);
  Area(def, "ONE");
  Area(def, "TWO");
  ProcessFileBase(Cfg(), config_output_, AreaFile(), {});
  EXPECT_EQ(Visited(), (std::vector<std::string>{"ONE", "TWO"}));
  for (const std::string& l : CapturedLog()) {
    EXPECT_EQ(l.find("FileDivision"), std::string::npos) << l;
    EXPECT_EQ(l.find("Areas without"), std::string::npos) << l;
  }
  EXPECT_TRUE(LogHasLine("* Empty area (ONE)"));
  EXPECT_TRUE(LogHasLine("% Processing area TWO"));
  EXPECT_TRUE(LogHasLine("# \xC3\xC4" "File FILES\\TWO\\FILES.BBS"));
  EXPECT_TRUE(LogHasLine("# \xC0\xC4" "Desc About TWO"));
  // The description store is gone after every area.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "!TBN!.!!!"));
}

TEST_F(WalkTest, NoProcessAreasAreOnlyLogged) {
  DivisionRec* all_out = Division("OUT", 1);
  Area(all_out, "X1");
  DivisionRec* mixed = Division("MIX", 1);
  Area(mixed, "X2");
  // K's list lies elsewhere: three entries of 2048 bytes together.
  AreaRec* kept = Area(mixed, "K", {{"A.ZIP", 1024}, {"B.ZIP", 512}, {"C.ZIP", 512}});
  std::filesystem::create_directory(dir_.path() / "LISTS");
  std::filesystem::rename(dir_.path() / "FILES" / "K" / "FILES.BBS", dir_.path() / "LISTS" / "K.BBS");
  kept->list_file = "LISTS\\K.BBS";
  Exclude({"OUT.X1", "MIX.X2"});
  const FileBaseRunState run = ProcessFileBase(Cfg(), config_output_, AreaFile(), {});
  EXPECT_EQ(Visited(), std::vector<std::string>{"MIX.K"});
  EXPECT_TRUE(LogHasLine("% No process FILES\\X1\\FILES.BBS"));
  EXPECT_TRUE(LogHasLine("# \xC0\xC4" "Area OUT.X1, About X1"));
  EXPECT_FALSE(LogHasLine("% FileDivision OUT - Title of OUT"));  // all its areas left out
  EXPECT_TRUE(LogHasLine("% FileDivision MIX - Title of MIX"));
  EXPECT_TRUE(LogHasLine("# \xC3\xC4" "File LISTS\\K.BBS"));
  EXPECT_FALSE(LogHasLine("* Empty area (MIX.K)"));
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
    ProcessFileBase(Cfg(), config_output_, AreaFile(), {});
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
    config_output_.lists.dupe_list_defined = c.has_dupe_list;
    ProcessFileBase(Cfg(), config_output_, AreaFile(), {});
    EXPECT_EQ(LogBeforeTheEnd().size(), c.message ? 1u : 0u) << int(c.mode);
    if (c.message) {
      EXPECT_EQ(LogBeforeTheEnd()[0], c.message);
    }
    // The run's check as the set-up leaves it.
    DupeCheckState check;
    SetUpDupeCheck(Cfg(), config_output_.lists, check);
    EXPECT_EQ(DupeCheckIsOn(check), c.mode_after == 2 || c.mode_after == 3) << int(c.mode);
    EXPECT_EQ(Cfg().dupe_check_mode, c.mode);  // the settings keep the configured mode
  }
}

TEST_F(WalkTest, IndexLevelsFollowTheDivisionTree) {
  // TOP (1) > TOP.A (2) > TOP.A.X (3), TOP.SUB (2) > TOP.SUB.DEEP (3), then NEXT (1); one
  // used index slot. Every area has a file, but only DEEP's is one the index list takes (it
  // leaves SKIP.ZIP out): the earlier siblings TOP.A and TOP.A.X are no ancestors of it and
  // get no levels.
  DivisionRec* top = Division("TOP", 1);
  Division("TOP.A", 2);
  Division("TOP.A.X", 3);
  Division("TOP.SUB", 2);
  DivisionRec* deep = Division("TOP.SUB.DEEP", 3);
  DivisionRec* next = Division("NEXT", 1);
  Area(top, "EMPTY", {{"SKIP.ZIP", 10}});
  Area(deep, "D", {{"KEEP.ZIP", 10}});
  Area(next, "N", {{"SKIP.ZIP", 10}});
  auto index = std::make_unique<ListRec>();
  index->file_name = "INDEX.HTM";
  index->type = kListIndexAll;
  index->sub_index_name = "{GTAG}.HTM";
  SelectionItemRec leave_out;
  leave_out.type = kSelectFile;
  leave_out.value = "SKIP.ZIP";
  index->filter = {leave_out};
  config_output_.lists.index_slots[0].lists.push_back(std::move(index));
  config_output_.lists.index_slots[0].level = 1;
  config_output_.lists.index_list_count = 0;
  ProcessFileBase(Cfg(), config_output_, AreaFile(), {});
  EXPECT_EQ(Visited(), (std::vector<std::string>{"TOP.EMPTY", "TOP.SUB.DEEP.D", "index INDEX.HTM",
                                                 "NEXT.N", "index INDEX.HTM"}));
  // The block of TOP, written as NEXT starts, had entries down to depth 3: a page for each
  // division on the way to DEEP, none for the siblings and none for NEXT.
  std::vector<std::string> pages;
  for (const auto& file : std::filesystem::directory_iterator(dir_.path()))
    if (file.path().extension() == ".HTM") pages.push_back(file.path().filename().string());
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(pages, (std::vector<std::string>{"INDEX.HTM", "TOP.HTM", "TOP.SUB.DEEP.HTM",
                                             "TOP.SUB.HTM"}));
  EXPECT_EQ(marks_at_end.area_bits["D"], 1u);
  EXPECT_EQ(marks_at_end.level_sets["TOP"], DepthBits(1, 2));
  EXPECT_EQ(marks_at_end.level_sets["TOP.SUB"], DepthBits(1, 2));
  EXPECT_EQ(marks_at_end.level_sets["TOP.SUB.DEEP"], DepthBits(3, 3));
  EXPECT_EQ(marks_at_end.level_sets["NEXT"], 0u);
  EXPECT_EQ(marks_at_end.level_sets["TOP.A"], 0u);
  EXPECT_EQ(marks_at_end.level_sets["TOP.A.X"], 0u);
  // SUB has no areas: it is not marked as a division without listable entries.
  EXPECT_EQ(marks_at_end.counters["TOP.SUB"], 0u);
  EXPECT_TRUE(LogHasLine("% Processing indexlist INDEX.HTM"));
}

TEST_F(WalkTest, ListFilesAreCreatedAsTheRunStarts) {
  // Only ALL.TXT is made as the run starts; the ANNOUNCE list keeps no old file when it got
  // nothing new.
  struct Case {
    bool index_there;
    std::vector<std::string> created;
    bool announce_off;
  };
  for (const Case& c : {Case{true, {"ALL.TXT"}, false}, Case{false, {"ALL.TXT"}, true}}) {
    SetUp();
    WriteFileBytes(dir_.path() / "ANN.TXT", "last run's announcements\r\n");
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
      config_output_.lists.list_def_list.push_back(std::move(list));
    }
    Cfg().announce_index_path = "TBNANNO.IDX";
    if (c.index_there) WriteFileBytes(dir_.path() / "tbnanno.idx", "");
    ProcessFileBase(Cfg(), config_output_, AreaFile(), {});
    std::vector<std::string> created;
    for (const std::string& line : CapturedLog())
      if (line.rfind("% Creating filelist ", 0) == 0) created.push_back(line.substr(20));
    EXPECT_EQ(created, c.created);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "ALL.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ANN.TXT"));
    EXPECT_EQ(LogHasLine("! Can't open indexfile, announce disabled."), c.announce_off);
    EXPECT_EQ(Cfg().announce_index_path, "TBNANNO.IDX");  // the run's own path goes, not this
    EXPECT_NE(screen.find("Create filelist:  ~ALL.TXT~\r\n"), std::string::npos);
    EXPECT_EQ(screen.find("ANN.TXT"), std::string::npos);
    std::filesystem::remove(dir_.path() / "tbnanno.idx");
  }
  config_output_ = ConfigOutput{};
}

TEST_F(WalkTest, GroupTitlePendsForEveryBlockOnNonDynamicLists) {
  for (bool dynamic : {false, true}) {
    auto list = std::make_unique<ListRec>();
    list->file_name = dynamic ? "DYN.TXT" : "ALL.TXT";
    list->dynamic = dynamic;
    config_output_.lists.list_def_list.push_back(std::move(list));
  }
  Area(Division("TOP", 1), "A");
  Area(Division("TOP.SUB", 2), "B");  // deeper: the block goes on
  Area(Division("NEXT", 1), "C");
  ProcessFileBase(Cfg(), config_output_, AreaFile(), {});
  EXPECT_EQ(pending_titles,
            (std::vector<std::string>{"TOP.A TOP", "TOP.SUB.B TOP", "NEXT.C NEXT"}));
  config_output_ = ConfigOutput{};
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
  ProcessFileBase(Cfg(), config_output_, AreaFile(), {});
  // The run's end starts with an empty row and the FIN label; what came before is the walk's.
  const auto fin = std::find_if(shown.calls.begin(), shown.calls.end(), [](const std::string& call) {
    return call.rfind("start left ", 0) == 0 && call.find("FIN") != std::string::npos;
  });
  ASSERT_NE(fin, shown.calls.end());
  ASSERT_EQ(*(fin - 1), "main \r\n");
  const std::vector<std::string> walk(shown.calls.begin(), fin - 1);
  const std::string one_row = BuildAreaScreenLine("ONE", 0, "FILES\\ONE\\FILES.BBS");
  const std::string two_row = BuildAreaScreenLine("TWO", 0, "FILES\\TWO\\FILES.BBS");
  EXPECT_EQ(walk, (std::vector<std::string>{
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
