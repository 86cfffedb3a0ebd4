#include "filebase/dupe_check.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/config_output.h"
#include "filebase/area_list_state.h"
#include "filebase/process_file_base.h"
#include "foundation/area_records.h"
#include "foundation/dos_files.h"
#include "foundation/file_base_state.h"
#include "foundation/file_entry.h"
#include "foundation/idle_time.h"
#include "foundation/settings.h"
#include "support/byte_strings.h"
#include "support/fresh_context.h"
#include "template/template_expansion.h"
#include "template/template_file.h"
#include "template/template_run_state.h"
#include "template/template_variables.h"
#include "test_util.h"

namespace {

bool TakeAll(const FileEntryRec&) { return true; }

class DupeCheckTest : public ::testing::Test {
 protected:
  // Also called for each row of a table: every row starts from a fresh context.
  void SetUp() override {
    FreshContext();
    TestSettings().dupe_check_requested = true;
    TestSettings().dupe_check_mode = mode_;
    ASSERT_EQ(DeleteAndCreateFile(work_file(), "TABULON.DUP", kModeReadWrite), 0);
    check_ = DupeCheckState{};  // a new run's check
    AllocateDupeBuffer(check_, mode_);
    areas_ = AreaFileState{};
    division_ = NewDivisionRec(areas_);
    division_->tag = "DIV";
    list_ = std::make_unique<ListRec>();
    list_->type = kListDupe;
  }
  void TearDown() override {
    AccessDupeFile(check_, work_file(), 3);
  }

  // A new area with these entries: "NAME" a file of 100 bytes, "NAME:0" offline, "-" a
  // comment; the key follows the check's mode.
  AreaRec* Area(const std::string& tag, const std::vector<std::string>& files) {
    AreaRec* area = NewAreaRec(areas_);
    area->tag = tag;
    area->download_dir = "/BBS/" + tag + "/";
    where_ = {area, division_};
    AreaListState& list = lists_;
    list.entries.clear();
    list.name_order.clear();
    for (const std::string& wanted : files) {
      auto e = std::make_unique<FileEntryRec>();
      if (wanted == "-") {
        e->is_comment = true;
      } else {
        const std::size_t colon = wanted.find(':');
        e->file_name = wanted.substr(0, colon);
        e->size = colon == std::string::npos ? 100 : std::stoi(wanted.substr(colon + 1));
        e->directory = area->download_dir;
        e->stamp = 0x2A210000u + static_cast<uint32_t>(list.entries.size());
        if (e->size > 0) {
          const std::string name(e->file_name);
          e->dupe_key = TestSettings().dupe_check_mode == 2 ? name.substr(0, name.find('.')) : name;
        }
      }
      list.name_order.push_back(e.get());
      list.entries.push_back(std::move(e));
    }
    return area;
  }

  static std::string DupFile() { return ReadFileBytes("TABULON.DUP"); }

  // "FIRST@AREA: NAME@AREA NAME@AREA" per group, groups separated by " | "; with `paths` each
  // name is followed by its directory in brackets.
  std::string Groups(bool paths = false) {
    std::string out;
    for (const auto& group : DupeGroupList(check_)) {
      AreaContext where;
      const DupeItemView* first = SelectDupeGroup(check_, work_file(), areas_, *group, where);
      EXPECT_TRUE(first);
      if (!out.empty()) out += " | ";
      out += first->name + "@" + where.area->tag + (paths ? "(" + first->directory + ")" : "") + ":";
      for (const DupeEntryRec& entry : group->entries) {
        const DupeItemView& duplicate = SelectDupeEntry(check_, entry, where);
        out += " " + duplicate.name + "@" + where.area->tag;
        if (paths) out += "(" + duplicate.directory + ")";
      }
    }
    return out;
  }

  // The check and the store for the area made last, counting in the fixture's DUPE list.
  DupeAreaResult Check(const DupeEntryTest& takes) {
    return CheckAreaDupes(TestSettings(), check_, work_file(), areas_, lists_, where_,
                          list_.get(), takes, idle_);
  }
  void Append(const FileEntryRec& entry) { AppendDupeRec(check_, work_file(), areas_, entry, where_); }

  // The work file TABULON.DUP, as the configuration's output holds it.
  DosFile& work_file() { return config_output_.dupe_work_file; }

  ConfigOutput config_output_;
  DupeCheckState check_;  // the check of the test's run
  uint8_t mode_ = 3;  // the check's mode (DupeCheckMode) SetUp sets it up with
  AreaFileState areas_;
  IdleTime idle_;  // the run's semaphore waits
  DivisionRec* division_ = nullptr;
  AreaContext where_;
  AreaListState lists_;  // the entries of the area made last
  std::unique_ptr<ListRec> list_;
  TempDir dir_;
};

TEST_F(DupeCheckTest, RecordBytesThroughTheUnit) {
  Area("ONE", {});
  AreaRec* second = Area("TWO", {});
  FileEntryRec full;
  full.file_name = "ABCDEFGH.ZIP";
  full.dupe_key = "ABCDEFGH.ZIP";
  full.size = 0x01020304;
  full.stamp = 0x2A215678u;
  FileEntryRec shorter;
  shorter.file_name = "A.B";
  shorter.dupe_key = "A";
  shorter.size = -2;
  shorter.stamp = 7;
  Append(full);
  Append(shorter);
  EXPECT_EQ(AccessDupeFile(check_, work_file(), 2), 1);
  ASSERT_EQ(second, areas_.area_store[1].get());

  const std::string expected =
      Hex("0C 41 42 43 44 45 46 47 48 2E 5A 49 50"              // name ABCDEFGH.ZIP
          "0C 41 42 43 44 45 46 47 48 2E 5A 49 50"              // key
          "04 03 02 01  78 56 21 2A  01 00 00 00  00 00 00 00"  // size, stamp, area 1, division 0
          "03 41 2E 42 00 00 00 00 00 00 00 00 00"              // name A.B
          "01 41 00 00 00 00 00 00 00 00 00 00 00"              // key A
          "FE FF FF FF  07 00 00 00  01 00 00 00  00 00 00 00");
  EXPECT_EQ(DupFile(), expected);

  // Read back: the fields and the records' places.
  ASSERT_TRUE(ReadDupeRecAt(check_, work_file(), 42));
  EXPECT_EQ(DupeRecName(DupeRecImage(check_)), "A.B");
  EXPECT_EQ(DupeRecKey(DupeRecImage(check_)), "A");
  EXPECT_EQ(DupeRecSize(DupeRecImage(check_)), -2);
  EXPECT_EQ(AreaOfOrdinal(areas_, DupeRecAreaOrdinal(DupeRecImage(check_))), second);
  EXPECT_EQ(DivisionOfOrdinal(areas_, DupeRecDivisionOrdinal(DupeRecImage(check_))), division_);
  EXPECT_FALSE(ReadDupeRecAt(check_, work_file(), 84)) << "no record is made up past the stored ones";
}

TEST_F(DupeCheckTest, RecordsAcrossTheBlockEdge) {
  Area("ONE", {});
  const int kCount = 781;  // 780 whole records in a block, the 781st split by its end
  std::vector<FileEntryRec> entries(kCount);
  for (int i = 0; i < kCount; ++i) {
    entries[i].file_name = "F" + std::to_string(100000 + i) + ".Z";
    entries[i].dupe_key = entries[i].file_name;
    entries[i].size = i + 1;
    Append(entries[i]);
  }
  // The buffer was written when full: 780 records; the 781st is still pending.
  EXPECT_EQ(DupFile().size(), 780u * 42);
  EXPECT_EQ(AccessDupeFile(check_, work_file(), 2), 1);
  const std::string bytes = DupFile();
  ASSERT_EQ(bytes.size(), 781u * 42);
  EXPECT_EQ(bytes.substr(780 * 42, 14), Hex("09 46 31 30 30 37 38 30 2E 5A 00 00 00 09"));

  AccessDupeFile(check_, work_file(), 0);
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(ReadNextDupeRec(check_, work_file()), 1) << i;
    EXPECT_EQ(DupeLastRecordPosition(check_), static_cast<uint32_t>(i * 42));
    ASSERT_EQ(DupeRecName(DupeRecImage(check_)), entries[i].file_name);
    ASSERT_EQ(DupeRecSize(DupeRecImage(check_)), i + 1);
  }
  EXPECT_EQ(ReadNextDupeRec(check_, work_file()), 0);
  // Appending after the read goes on at the end.
  Append(entries[0]);
  AccessDupeFile(check_, work_file(), 2);
  EXPECT_EQ(DupFile().size(), 782u * 42);
  EXPECT_EQ(DupFile().substr(0, 781 * 42), bytes);
}

TEST_F(DupeCheckTest, GroupsOfTheDescribedCases) {
  struct Case {
    uint8_t mode;
    std::vector<std::vector<std::string>> areas;
    std::string groups;
    std::size_t stored;  // records in TABULON.DUP at the end
  };
  const Case cases[] = {
      // The second A.ZIP is found and not stored; a third joins the first group.
      {3, {{"A.ZIP", "B.ZIP"}, {"A.ZIP"}, {"C.ZIP", "A.ZIP"}}, "A.ZIP@A0: A.ZIP@A1 A.ZIP@A2", 3},
      // NAME: the extension does not count; NAME.EXT: it does.
      {2, {{"A.ZIP"}, {"A.LZH"}}, "A.ZIP@A0: A.LZH@A1", 1},
      {3, {{"A.ZIP"}, {"A.LZH"}}, "", 2},
      // Offline files and comments are neither stored nor found.
      {3, {{"A.ZIP:0", "-"}, {"A.ZIP", "-"}, {"A.ZIP:0"}}, "", 1},
      // Two equal files of one area are both stored; a later one registers against each.
      {3, {{"A.ZIP", "A.ZIP"}, {"X.ZIP", "A.ZIP"}}, "A.ZIP@A0: A.ZIP@A1 | A.ZIP@A0: A.ZIP@A1", 3},
      // Groups in the order of their first occurrence's record, duplicates in list order.
      {3,
       {{"B.ZIP", "A.ZIP"}, {"A.ZIP", "B.ZIP"}, {"B.ZIP"}},
       "B.ZIP@A0: B.ZIP@A1 B.ZIP@A2 | A.ZIP@A0: A.ZIP@A1",
       2},
      // Keys compare byte for byte (the reader upper-cases names).
      {3, {{"A.ZIP"}, {"a.zip"}, {"A.ZIP"}}, "A.ZIP@A0: A.ZIP@A2", 2},
      // Three and more copies, two of them in one area.
      {3, {{"A.ZIP"}, {"A.ZIP"}, {"A.ZIP", "B.ZIP", "A.ZIP"}, {"A.ZIP"}},
       "A.ZIP@A0: A.ZIP@A1 A.ZIP@A2 A.ZIP@A2 A.ZIP@A3", 2},
      // Twelve characters match; a longer name is cut in its record and never matches.
      {3, {{"ABCDEFGH.ZIP", "LONGERNAME1.ZIP"}, {"LONGERNAME1.ZIP", "ABCDEFGH.ZIP"}},
       "ABCDEFGH.ZIP@A0: ABCDEFGH.ZIP@A1", 3},
      // Groups in the order they are made, not in the order of their records.
      {3, {{"B", "A", "C"}, {"C", "A"}, {"B", "D"}, {"D", "A"}},
       "A@A0: A@A1 A@A3 | C@A0: C@A1 | B@A0: B@A2 | D@A2: D@A3", 4},
  };
  for (const Case& c : cases) {
    mode_ = c.mode;
    SetUp();
    int n = 0;
    for (const auto& files : c.areas) {
      Area("A" + std::to_string(n++), files);
      Check(TakeAll);
    }
    EXPECT_EQ(Groups(), c.groups) << c.groups;
    EXPECT_EQ(DupFile().size(), c.stored * 42) << c.groups;
    TearDown();
  }
}

// Files in other directories than their area's: each duplicate shows its own directory, the
// first occurrence its area's.
TEST_F(DupeCheckTest, DuplicatesInOtherDirectories) {
  mode_ = 2;
  SetUp();
  Area("A0", {"A.ZIP", "B.ZIP"});
  lists_.entries[1]->directory = "/CD/DISK1/";
  Check(TakeAll);
  Area("A1", {"B.ARJ", "A.LZH", "A.ZIP"});
  lists_.entries[0]->directory = "/CD/DISK2/";
  lists_.entries[2]->directory = "/CD/DISK2/";
  Check(TakeAll);
  Area("A2", {"B.ZIP"});
  Check(TakeAll);
  EXPECT_EQ(Groups(true),
            "A.ZIP@A0(/BBS/A0/): A.LZH@A1(/BBS/A1/) A.ZIP@A1(/CD/DISK2/) | "
            "B.ZIP@A0(/BBS/A0/): B.ARJ@A1(/CD/DISK2/) B.ZIP@A2(/BBS/A2/)");
}

// Thousands of keys (the index grows several times): every key is still found, and groups come
// in the order the areas make them, each in the order of its records.
TEST_F(DupeCheckTest, ManyKeys) {
  const int kKeys = 5000;
  std::vector<std::string> names, reversed_thirds;
  for (int i = 0; i < kKeys; ++i) names.push_back("F" + std::to_string(i) + ".Z");
  for (int i = kKeys - 1; i >= 0; --i)
    if (i % 3 == 0) reversed_thirds.push_back(names[i]);
  Area("A0", names);
  Check(TakeAll);
  Area("A1", reversed_thirds);
  Check(TakeAll);
  Area("A2", names);
  Check(TakeAll);
  std::string expected;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < kKeys; ++i) {
      if ((i % 3 == 0) != (pass == 0)) continue;
      if (!expected.empty()) expected += " | ";
      expected += names[i] + "@A0:" + (pass == 0 ? " " + names[i] + "@A1" : "") + " " + names[i] + "@A2";
    }
  }
  EXPECT_EQ(Groups(), expected);
  EXPECT_EQ(DupFile().size(), static_cast<std::size_t>(kKeys) * 42);
  EXPECT_EQ(list_->stats.files, kKeys + (kKeys + 2) / 3);
}

// The described comparison, every stored record against every entry of the area, as a model
// of what the index must give.
TEST_F(DupeCheckTest, IndexGivesTheGroupsOfTheFullComparison) {
  struct Stored {
    std::string key, area;
  };
  std::vector<Stored> stored;
  std::map<std::size_t, std::string> model_groups;  // record number -> group text
  std::vector<std::size_t> model_order;
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const char* const names[] = {"A.ZIP", "A.ARJ", "B.ZIP", "C", "C.TXT", "D.ZIP", "E.LZH"};
  mode_ = 2;
  SetUp();
  uint32_t expected_files = 0;
  DupeAreaResult found_total;  // what the check hands back, area by area
  for (int a = 0; a < 20; ++a) {
    std::vector<std::string> files;
    std::vector<bool> take;
    for (int i = 0, n = static_cast<int>(next() % 9); i < n; ++i) {
      const uint32_t pick = next() % 9;
      files.push_back(pick < 7 ? std::string(names[pick]) : pick == 7 ? "-" : "A.ZIP:0");
      take.push_back(next() % 5 != 0);
    }
    const std::string tag = "A" + std::to_string(a);
    Area(tag, files);
    auto& entries = lists_.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i]->owns_line = take[i];
    // Model.
    std::vector<bool> found(files.size(), false);
    for (std::size_t r = 0; r < stored.size(); ++r) {
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!take[i] || entries[i]->dupe_key.empty() || entries[i]->dupe_key != stored[r].key)
          continue;
        found[i] = true;
        ++expected_files;
        if (!model_groups.count(r)) {
          model_groups[r] = stored[r].area + ":";
          model_order.push_back(r);
        }
        model_groups[r] += " " + entries[i]->file_name + "@" + tag;
      }
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (take[i] && !entries[i]->dupe_key.empty() && !found[i])
        stored.push_back({entries[i]->dupe_key, tag});
    // The unit, with the list's test as the entries' flag.
    const DupeAreaResult found_here = Check([](const FileEntryRec& e) { return e.owns_line; });
    found_total.files += found_here.files;
    found_total.bytes += found_here.bytes;
  }
  std::string expected;
  for (std::size_t r : model_order) {
    if (!expected.empty()) expected += " | ";
    // The first occurrence's name: read it back from the model's stored order.
    ASSERT_TRUE(ReadDupeRecAt(check_, work_file(), static_cast<uint32_t>(r * 42)));
    expected += DupeRecName(DupeRecImage(check_)) + "@" + model_groups[r];
  }
  EXPECT_FALSE(model_order.empty());
  EXPECT_EQ(Groups(), expected);
  EXPECT_EQ(DupFile().size(), stored.size() * 42);
  EXPECT_EQ(static_cast<uint32_t>(list_->stats.files), expected_files);
  EXPECT_EQ(found_total.files, expected_files);
  EXPECT_EQ(found_total.bytes, 100u * expected_files);
}

TEST_F(DupeCheckTest, GroupShowsTheFirstOccurrence) {
  AreaRec* first = Area("FIRST", {"A.ZIP"});
  Check(TakeAll);
  DivisionRec* other = NewDivisionRec(areas_);
  division_ = other;
  AreaRec* second = Area("SECOND", {"A.ZIP"});
  const DupeAreaResult result = Check(TakeAll);
  EXPECT_EQ(result.files, 1u);
  EXPECT_EQ(result.bytes, 100u);
  EXPECT_TRUE(lists_.entries[0]->dupe_found);
  ASSERT_EQ(DupeGroupList(check_).size(), 1u);
  const DupeGroupRec& group = *DupeGroupList(check_)[0];
  EXPECT_EQ(group.record_position, 0u);
  EXPECT_EQ(group.directory, "/BBS/FIRST/");
  TemplateContext ctx(TestSettings());
  ctx.dupe_first = SelectDupeGroup(check_, work_file(), areas_, group, ctx.where);
  ASSERT_TRUE(ctx.dupe_first);
  EXPECT_EQ(ctx.where.area, first);
  EXPECT_NE(ctx.where.division, other);
  EXPECT_EQ(ctx.dupe_first->directory, "/BBS/FIRST/");
  EXPECT_EQ(ctx.dupe_first->stamp, 0x2A210000u);
  // What the dupe list's entry line shows of the first occurrence and of the duplicate.
  InstallTemplateVariables();
  auto expand = [&ctx](uint8_t context) {
    std::string body =
        CompileTemplate("@FILENAME(NOFILL)|@FILEPATH|@AREANAME", false, "T.TPL")->body;
    ExpandTemplateCodes(body, ctx, context, kExpandText);
    return body;
  };
  EXPECT_EQ(expand(kCtxDupeFirst), "A.ZIP|/BBS/FIRST/|DIV.FIRST\r\n");
  ctx.dupe_current = &SelectDupeEntry(check_, group.entries[0], ctx.where);
  EXPECT_EQ(expand(kCtxDupeOther), "A.ZIP|/BBS/SECOND/|SECOND\r\n");
  EXPECT_EQ(ctx.where.area, second);
  EXPECT_EQ(ctx.where.division, other);
  EXPECT_EQ(ctx.dupe_current->directory, "/BBS/SECOND/");
  EXPECT_EQ(list_->stats.files, 1);
}

// The dupe list expands its entry line from the line's compiled pieces: in the contexts of a
// group's first occurrence and of a duplicate that gives the text the expansion of a copy of
// the whole line gives, for the variables these contexts show and for those they drop.
TEST_F(DupeCheckTest, DupeLinesFromPiecesAsFromTheWholeLine) {
  AreaRec* first = Area("FIRST", {"A.ZIP"});
  first->description = "First area";
  lists_.entries[0]->size = 123456;
  Check(TakeAll);
  Area("SECOND", {"A.ZIP"});
  lists_.entries[0]->size = 7;
  lists_.entries[0]->directory = "/CD/DISK1/";
  Check(TakeAll);
  ASSERT_EQ(DupeGroupList(check_).size(), 1u);
  const DupeGroupRec& group = *DupeGroupList(check_)[0];
  TemplateContext ctx(TestSettings());
  ctx.dupe_first = SelectDupeGroup(check_, work_file(), areas_, group, ctx.where);
  ASSERT_TRUE(ctx.dupe_first);
  AreaContext first_place = ctx.where;
  ctx.dupe_current = &SelectDupeEntry(check_, group.entries[0], ctx.where);
  AreaContext other_place = ctx.where;
  InstallTemplateVariables();
  struct Case {
    std::string line;
    bool by_pieces;  // the line is expanded piece by piece (else the whole line)
  };
  const Case cases[] = {
      {"@FILENAME @FILESIZE(#) @FILEDESC(31,79,0,,)", true},
      {"@FILENAME(NOFILL)|@FILEPATH|@AREANAME|@AREATAG|@AREADESC|@GROUPTAG|@GROUPDESC", true},
      {"@FILESIZE @FILESIZE(#,###,###) @FILEDATE(DD.MM.YY) @FILEDATE @FLAGS|@CRLF|@LISTTYP", true},
      {"@UNIXSTYLE(@FILENAME,LOCASE) [@FILEBBS] @FILES @BYTES @AREAS @GROUPS @OFFLINE @SHORTDESC",
       true},
      {"@FONTSTR(X,@FILENAME) @FILENAME", false},
  };
  for (const Case& c : cases) {
    const auto templ = CompileTemplate("Dupes\r\n@FORMAT(" + c.line + ")\r\n", false, "D.TPL");
    ASSERT_FALSE(templ->entry_line.empty()) << c.line;
    EXPECT_EQ(templ->entry_pieces.by_pieces, c.by_pieces) << c.line;
    for (const uint8_t context : {kCtxDupeFirst, kCtxDupeOther}) {
      ctx.where = context == kCtxDupeFirst ? first_place : other_place;
      std::string whole = templ->entry_line;
      ExpandTemplateCodes(whole, ctx, context, kExpandText);
      std::string pieces = "left over";
      ExpandEntryLine(templ->entry_pieces, ctx, context, pieces);
      EXPECT_EQ(pieces, whole) << c.line << " in context " << int{context};
    }
  }
}

TEST_F(DupeCheckTest, EntriesTheListLeavesOutAreNeitherComparedNorStored) {
  Area("ONE", {"A.ZIP", "B.ZIP"});
  Check(TakeAll);
  Area("TWO", {"A.ZIP", "C.ZIP"});
  Check([](const FileEntryRec& e) { return e.file_name != "A.ZIP"; });
  EXPECT_FALSE(lists_.entries[0]->dupe_found);
  EXPECT_TRUE(DupeGroupList(check_).empty());
  EXPECT_EQ(DupFile().size(), 3u * 42);
}

TEST_F(DupeCheckTest, EmptyKeysNeverMatch) {
  Area("ONE", {});
  FileEntryRec keyless;
  keyless.file_name = "X.ZIP";
  keyless.size = 5;
  Append(keyless);  // a record without key
  AccessDupeFile(check_, work_file(), 2);
  Area("TWO", {"X.ZIP:0", "-"});
  lists_.entries[0]->size = 5;  // a file whose key is empty all the same
  Check(TakeAll);
  EXPECT_TRUE(DupeGroupList(check_).empty());
  EXPECT_EQ(DupFile().size(), 42u);
}

// A work file that cannot be written or read switches the check off with a log line; what
// was stored stays, and no record is made up.
TEST_F(DupeCheckTest, FailuresSwitchTheCheckOff) {
  struct Case {
    uint8_t reopen_mode;
    std::string log;
  };
  const Case cases[] = {
      {kModeRead, "! Error writing TABULON.DUP, Rc: 6, dupecheck disabled."},
      {kModeWrite, "! Error reading TABULON.DUP, Rc: 6, dupecheck disabled."},
  };
  for (const Case& c : cases) {
    SetUp();
    Area("ONE", {"A.ZIP", "B.ZIP"});
    Check(TakeAll);
    const std::string stored = DupFile();
    ASSERT_EQ(stored.size(), 84u);
    // The work file behind the check's back: read-only, or write-only.
    ASSERT_EQ(OpenExistingFile(work_file(), "TABULON.DUP", c.reopen_mode), 0);
    Area("TWO", {"A.ZIP", "C.ZIP"});
    Check(TakeAll);
    EXPECT_FALSE(DupeCheckIsOn(check_));
    EXPECT_EQ(TestSettings().dupe_check_mode, 3);
    EXPECT_EQ(CapturedLog(), std::vector<std::string>{c.log});
    ASSERT_EQ(OpenExistingFile(work_file(), "TABULON.DUP", kModeReadWrite), 0);
    Area("THREE", {"C.ZIP", "D.ZIP"});
    Check(TakeAll);
    EXPECT_EQ(DupFile(), stored);
    EXPECT_FALSE(lists_.entries[0]->dupe_found);
    TearDown();
  }
}

// A disk that takes only part of a block: the part written is never read back as records.
TEST_F(DupeCheckTest, PartOfABlockWrittenIsNoRecord) {
  Area("ONE", {"A.ZIP", "B.ZIP"});
  Check(TakeAll);
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit limit = old_limit;
  limit.rlim_cur = 84 + 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  Area("TWO", {"C.ZIP", "D.ZIP"});
  Check(TakeAll);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
  EXPECT_FALSE(DupeCheckIsOn(check_));
  ASSERT_EQ(CapturedLog().size(), 1u);
  EXPECT_EQ(CapturedLog()[0].rfind("! Error writing TABULON.DUP, Rc: ", 0), 0u) << CapturedLog()[0];
  AccessDupeFile(check_, work_file(), 0);
  int records = 0;
  while (ReadNextDupeRec(check_, work_file())) ++records;
  EXPECT_EQ(records, 2);
  EXPECT_EQ(DupFile().size(), 94u) << "the disk took ten bytes of the block";
  EXPECT_FALSE(ReadDupeRecAt(check_, work_file(), 84));
}

TEST_F(DupeCheckTest, WorkFileErasedOnlyWhenThisRunMadeIt) {
  EXPECT_EQ(AccessDupeFile(check_, work_file(), 3), 1);
  EXPECT_FALSE(std::filesystem::exists("TABULON.DUP"));
  EXPECT_FALSE(work_file().IsOpen());
  // Not made by this run (it could not be created): a file of that name is left alone.
  WriteFileBytes(dir_.path() / "TABULON.DUP", "not ours");
  EXPECT_EQ(AccessDupeFile(check_, work_file(), 3), 1);
  EXPECT_TRUE(std::filesystem::exists("TABULON.DUP"));
}

TEST_F(DupeCheckTest, SetUpReadsTheListDefinitions) {
  for (bool defined : {false, true}) {
    CapturedLog().clear();
    TestSettings().dupe_check_mode = 2;
    config_output_.lists.dupe_list_defined = defined;
    ProcessFileBase(TestSettings(), config_output_, areas_, {}, idle_);
    const bool logged = LogHasLine("! No Dupelist defined, dupecheck disabled.");
    EXPECT_EQ(logged, !defined);
    // The run's check as the set-up leaves it.
    DupeCheckState check;
    SetUpDupeCheck(TestSettings(), config_output_.lists, check);
    EXPECT_EQ(DupeCheckIsOn(check), defined);
    EXPECT_EQ(TestSettings().dupe_check_mode, 2);  // the settings keep the configured mode
  }
}

}  // namespace
