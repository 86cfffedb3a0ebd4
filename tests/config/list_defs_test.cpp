/*
 * Feeds FILELIST blocks to the configuration reader line by line and compares the list records,
 * index slots and exit codes that come out. Lines go through the shared TestReader() into
 * TestOutput(), with the options taken from TestSettings(). These objects outlive a single Feed,
 * so a test calls Reset before it feeds a new configuration; otherwise a block left open by one
 * case would take in the lines of the next. The last two tests cover address parsing, called
 * directly, and the release of what a list owns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_blocks.h"
#include "config/config_reader.h"
#include "config/config_reader_state.h"
#include "config/config_test_util.h"
#include "config/list_defs.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"
#include "support/fresh_context.h"
#include "template/template_file.h"
#include "test_util.h"

namespace {

// Starts the reader and the output afresh but sets just one field of the settings, so anything
// else a test puts into TestSettings() carries over to its next case. The captured log is emptied
// because the tests compare its whole content.
void Reset(bool dupe_check) {
  FreshReader();
  TestSettings().dupe_check_requested = dupe_check;
  CapturedLog().clear();
}

TEST(ListDefs, EveryListTypeAndSubKeyword) {
  TempDir dir;
  // The text has no line end of its own, yet the body expected below is "List ", the bytes FF 09
  // in place of @LISTTYP, and CR LF: variables are stored as codes and the line is closed.
  WriteFileBytes(dir.path() / "TITLE.TPL", "List @LISTTYP");
  Reset(true);
  ASSERT_EQ(Feed({
                "FILELIST d:\\lists\\all.txt ALL",
                "LISTTITLE title.tpl",
                "GROUPTITLE title.tpl",
                "GROUPTITLE",  // a line without a file takes the template away again
                "LISTHEADERFILE head.txt",
                "LISTFOOTERFILE foot.txt",
                "ARCHIVELIST zip lists.zip DELETE",
                "ADDTOARCHIVE other.zip delete",
                "DELOLDARCHIVE",
                "ADDAREAREPORT",
                "HTMLFORMAT",
                "HIDETYPECD",
                "FILTER NOT AREA X*",
                "CREATEPKT 2:240/1 2:240/2.1 echo",
                "MSGHEADER \"Sysop\" \"All\" \"New files\"",
                "MSGORIGIN \"My BBS\"",
                "MSGKLUDGE SEENBY PATH",
                "CREATEPKT 2:240/1 2:240/3",
                "MSGKLUDGE PATH",
                "END FILELIST",
                "FILELIST new.txt NEW 14",
                "END FILELIST",
                "FILELIST part.txt PART Parts of the list",
                "END FILELIST",
                "FILELIST rep.txt REPORT",
                "END FILELIST",
                "FILELIST orph.txt ORPHAN",
                "END FILELIST",
                "FILELIST ann.txt ANNOUNCE",
                "SKIPOLDERTODAY 3",
                "END FILELIST",
                "FILELIST dupe.txt DUPE",
                "END FILELIST",
                "FILELIST DYNAMIC dyn.txt ALL Per area",
                "SINGLEAREALIST",
                "END FILELIST",
                "FILELIST INDEX idx.htm ALL",
                "SUBIDXNAME sub.htm",
                "SUBIDXTITLE Sub Index",
                "SINGLEAREALIST",
                "END FILELIST",
                "FILELIST INDEX idx2.htm NEW 7",
                "END FILELIST",
                "FILELIST INDEX idx3.htm REPORT",
                "END FILELIST",
            }),
            0);
  // Eight of the eleven blocks are plain or dynamic lists and land here in the order read; the
  // three INDEX blocks go to index_slots instead.
  auto& defs = TestOutput().lists;
  ASSERT_EQ(defs.list_def_list.size(), 8u);
  const ListRec& all = *defs.list_def_list[0];
  EXPECT_EQ(all.file_name, "D:\\LISTS\\ALL.TXT");
  EXPECT_EQ(all.type, kListAll);
  // The line gave no title, so the type supplies one: ALLFILES here, and below NEWFILES, ANNOUNCE,
  // DUPES and, for an index, INDEX. Words after the type, as in the PART list, take its place.
  EXPECT_EQ(all.title, "ALLFILES");
  ASSERT_NE(all.templates[kTplListTitle], nullptr);
  EXPECT_EQ(all.templates[kTplListTitle]->body, "List \xFF\x09\r\n");
  EXPECT_EQ(all.templates[kTplGroupTitle], nullptr);
  ASSERT_EQ(all.header_files.size(), 1u);
  EXPECT_EQ(all.header_files[0].text, "HEAD.TXT");
  EXPECT_EQ(all.footer_files[0].text, "FOOT.TXT");
  EXPECT_EQ(all.archiver_name, "ZIP");
  EXPECT_EQ(all.archive_name, "LISTS.ZIP");
  EXPECT_TRUE(all.delete_after_archiving);
  ASSERT_EQ(all.archive_targets.size(), 1u);
  EXPECT_EQ(all.archive_targets[0].file_name, "OTHER.ZIP");
  // The option was written "delete" on this line and "DELETE" on the ARCHIVELIST line; both count.
  EXPECT_EQ(all.archive_targets[0].delete_flag, 1);
  EXPECT_TRUE(all.delete_old_archive && all.area_report && all.html_format && all.hide_type_cd);
  ASSERT_EQ(all.filter.size(), 1u);
  EXPECT_EQ(all.filter[0].value, "X*");
  EXPECT_EQ(all.filter[0].flags & kSelectionNot, kSelectionNot);
  // Message lines apply to the CREATEPKT read last: the header, the origin and the first MSGKLUDGE
  // belong to entry 0, the second MSGKLUDGE to entry 1.
  ASSERT_EQ(all.packet_destinations.size(), 2u);
  const PktDestRec& p = all.packet_destinations[0];
  EXPECT_EQ(p.origin.zone, 2);
  EXPECT_EQ(p.origin.node, 1);
  EXPECT_EQ(p.destination.point, 1);
  EXPECT_EQ(p.area_tag, "ECHO");
  EXPECT_EQ(p.from_name, "Sysop");
  EXPECT_EQ(p.to_name, "All");
  EXPECT_EQ(p.subject, "New files");
  EXPECT_EQ(p.origin_line, "My BBS");
  EXPECT_EQ(p.kludge_flags, kKludgeSeenBy | kKludgePath);
  // PATH by itself sets no flag; it counted in entry 0 because SEENBY stood beside it.
  EXPECT_EQ(all.packet_destinations[1].kludge_flags, 0);
  EXPECT_TRUE(defs.archive_lists_used);
  EXPECT_TRUE(TestReader().createpkt_read);

  const ListRec& fresh = *defs.list_def_list[1];
  EXPECT_EQ(fresh.type, kListNew);
  EXPECT_EQ(fresh.days, 14);
  EXPECT_EQ(fresh.title, "NEWFILES");
  EXPECT_EQ(defs.list_def_list[2]->title, "Parts of the list");
  EXPECT_EQ(defs.list_def_list[3]->type, kListReport);
  EXPECT_EQ(defs.list_def_list[4]->type, kListOrphan);
  // An ANNOUNCE list gets its days from SKIPOLDERTODAY, where a NEW list has them on the FILELIST
  // line.
  EXPECT_EQ(defs.list_def_list[5]->days, 3);
  EXPECT_EQ(defs.list_def_list[5]->title, "ANNOUNCE");
  EXPECT_EQ(defs.list_def_list[6]->type, kListDupe);
  EXPECT_EQ(defs.list_def_list[6]->title, "DUPES");
  EXPECT_TRUE(defs.dupe_list_defined);

  // The output holds the number of the last slot used, starting from -1, so three index lists give
  // 2; the reader holds the plain count, 3.
  ASSERT_EQ(defs.index_list_count, 2);
  EXPECT_EQ(TestReader().index_list_count, 3);
  const ListRec& idx = *defs.index_slots[0].lists[0];
  EXPECT_EQ(idx.type, kListIndexAll);
  EXPECT_EQ(idx.title, "INDEX");
  EXPECT_EQ(idx.sub_index_name, "SUB.HTM");
  EXPECT_EQ(idx.sub_index_title, "Sub Index");
  EXPECT_EQ(idx.part_number, -1);
  EXPECT_EQ(idx.part_counter, 0);
  EXPECT_EQ(defs.index_slots[0].level, 1);
  EXPECT_EQ(defs.index_slots[1].lists[0]->type, kListIndexNew);
  EXPECT_EQ(defs.index_slots[1].lists[0]->days, 7);
  // ALL and NEW turn into index types of their own, while REPORT keeps the type it has as a plain
  // list.
  EXPECT_EQ(defs.index_slots[2].lists[0]->type, kListReport);
  EXPECT_TRUE(defs.index_slots[3].lists.empty());
}

TEST(ListDefs, DynamicSingleAreaListNamesItsSubLists) {
  Reset(false);
  // With neither SUBIDXNAME nor SUBIDXTITLE given, the sub-list names come from the list itself:
  // its upper-cased file name and its title.
  ASSERT_EQ(Feed({"FILELIST DYNAMIC dyn.txt ALL Per area", "SINGLEAREALIST", "END FILELIST"}), 0);
  const ListRec& dyn = *TestOutput().lists.list_def_list[0];
  EXPECT_TRUE(dyn.dynamic);
  EXPECT_EQ(dyn.sub_index_name, "DYN.TXT");
  EXPECT_EQ(dyn.sub_index_title, "Per area");
  EXPECT_EQ(dyn.part_number, -1);
  EXPECT_EQ(dyn.part_counter, 0);
}

TEST(ListDefs, DupeListsAreSkippedWithTheirBlocks) {
  Reset(false);
  // NOSUCHWORD ends the run with 240 inside a list that is read, so 0 here shows that the block is
  // passed over up to its END FILELIST.
  EXPECT_EQ(Feed({"FILELIST d.txt DUPE any words", "NOSUCHWORD x y", "SUBIDXNAME z",
                  "END FILELIST"}),
            0);
  EXPECT_TRUE(TestOutput().lists.list_def_list.empty());
  EXPECT_FALSE(AnyFileListDefined(TestOutput().lists));
  EXPECT_TRUE(CapturedLog().empty());

  Reset(true);
  // A second DUPE list costs a log line, not the run. Its block is skipped, and reading must pick
  // up again after its END FILELIST: A.TXT becomes record 1 and takes its own HTMLFORMAT.
  EXPECT_EQ(Feed({"FILELIST d1.txt DUPE", "END FILELIST", "FILELIST d2.txt DUPE",
                  "HTMLFORMAT", "END FILELIST", "FILELIST a.txt ALL", "HTMLFORMAT",
                  "END FILELIST"}),
            0);
  ASSERT_EQ(TestOutput().lists.list_def_list.size(), 2u);
  EXPECT_EQ(TestOutput().lists.list_def_list[1]->file_name, "A.TXT");
  EXPECT_TRUE(TestOutput().lists.list_def_list[1]->html_format);
  EXPECT_EQ(CapturedLogUnspaced(), (std::vector<std::string>{":More then one Dupelist defined, skiped"}));
}

TEST(ListDefs, ErrorCodes) {
  TempDir dir;
  WriteFileBytes(dir.path() / "BAD.TPL", "@FILEDESC(40,20)");
  // Each entry pairs its lines with the code expected from the last of them. Five index lists are
  // accepted, for instance, and the sixth ends with 235; MSGORIGIN fails in list y because the
  // CREATEPKT belongs to list x. Feed returns the code alone, so the lines before the last must be
  // valid ones.
  const std::vector<std::pair<std::vector<std::string>, int>> cases = {
      {{"FILELIST"}, 240},
      {{"FILELIST DYNAMIC"}, 240},
      {{"FILELIST INDEX"}, 240},
      {{"FILELIST x.txt NEW"}, 240},
      {{"FILELIST x.txt NEW 0"}, 240},
      {{"FILELIST x.txt BOGUS"}, 240},
      {{"FILELIST x.txt"}, 240},
      {{"FILELIST INDEX x.txt DUPE"}, 240},
      {{"FILELIST INDEX 1 ALL", "END FILELIST", "FILELIST INDEX 2 ALL", "END FILELIST",
        "FILELIST INDEX 3 ALL", "END FILELIST", "FILELIST INDEX 4 ALL", "END FILELIST",
        "FILELIST INDEX 5 ALL", "END FILELIST", "FILELIST INDEX 6 ALL"},
       235},
      {{"FILELIST x ALL", "SKIPOLDERTODAY 3"}, 240},
      {{"FILELIST INDEX x REPORT", "SUBIDXNAME y"}, 240},
      {{"FILELIST x ALL", "SUBIDXTITLE y"}, 240},
      {{"FILELIST x ALL", "SINGLEAREALIST"}, 240},
      {{"FILELIST DYNAMIC x ALL", "ARCHIVELIST ZIP"}, 240},
      {{"FILELIST x ALL", "ARCHIVELIST"}, 240},
      {{"FILELIST DYNAMIC x ALL", "ADDTOARCHIVE a.zip"}, 240},
      {{"FILELIST DYNAMIC x ALL", "DELOLDARCHIVE"}, 240},
      {{"FILELIST x ALL", "CREATEPKT 1:1/1"}, 254},
      {{"FILELIST x ALL", "MSGHEADER \"a\" \"b\" \"c\""}, 240},
      {{"FILELIST x ALL", "CREATEPKT 1:1/1 1:1/2", "END FILELIST", "FILELIST y ALL",
        "MSGORIGIN \"o\""},
       240},
      {{"FILELIST x ALL", "CREATEPKT 1:1/1 1:1/2", "MSGHEADER unquoted words"}, 240},
      {{"FILELIST x ALL", "NOSUCHWORD"}, 240},
      {{"FILELIST x ALL", "HTMLFORMAT extra"}, 240},
      {{"FILELIST x ALL", "LISTTITLE missing.tpl"}, 60},
      {{"FILELIST x ALL", "AREAHEADER bad.tpl"}, 240},
      {{"FILELIST x ALL", "FILTER BOGUS x"}, 233},
      {{"FILELIST x ALL", "FILTER AREA"}, 231},
  };
  for (const auto& [lines, code] : cases) {
    // Many cases stop inside an open block, which must not reach the next case.
    Reset(true);
    EXPECT_EQ(Feed(lines), code) << lines.back();
  }
  // Without -D a DUPE list is skipped; among the index lists it is refused all the same.
  Reset(false);
  EXPECT_EQ(Feed({"FILELIST INDEX x.txt DUPE"}), 240);
  // Still the starting value: the refused list took no slot.
  EXPECT_EQ(TestOutput().lists.index_list_count, -1);
}

// A missing point reads as 0, a domain after "@" is dropped, and an empty text gives four zeros
// instead of an error.
TEST(ListDefs, FtnAddresses) {
  struct Case {
    const char* text;
    FtnAddress want;
  } cases[] = {
      {"9:99/9.1", {9, 99, 9, 1}},
      {"9:99/9", {9, 99, 9, 0}},
      {"2:240/1@fidonet", {2, 240, 1, 0}},
      {"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    FtnAddress a = ParseFtnAddress(c.text);
    EXPECT_EQ(a.zone, c.want.zone) << c.text;
    EXPECT_EQ(a.net, c.want.net) << c.text;
    EXPECT_EQ(a.node, c.want.node) << c.text;
    EXPECT_EQ(a.point, c.want.point) << c.text;
  }
  try {
    // 70000 is above 65535, the most 16 bits can hold; the run ends with 240 and no address is
    // returned.
    ParseFtnAddress("2:70000/1");
    ADD_FAILURE();
  } catch (const RunHalt& h) {
    EXPECT_EQ(h.code, 240);
  }
}

TEST(ListDefs, DisposalFreesWhatTheListsOwn) {
  TempDir dir;
  WriteFileBytes(dir.path() / "T.TPL", "x");
  Reset(false);
  ASSERT_EQ(Feed({"FILELIST a ALL", "LISTTITLE t.tpl", "FILTER AREA A", "CREATEPKT 1:1/1 1:1/2",
                  "END FILELIST"}),
            0);
  // The record stays in the list and keeps plain fields such as its file name; the template, the
  // filter and the packet destinations go. That is why it can still be looked up below.
  DisposeListOwnedData(TestOutput().lists);
  const ListRec& list = *TestOutput().lists.list_def_list[0];
  EXPECT_EQ(list.templates[kTplListTitle], nullptr);
  EXPECT_TRUE(list.filter.empty());
  EXPECT_TRUE(list.packet_destinations.empty());
  EXPECT_EQ(list.file_name, "A");
}

}  // namespace
