// The output lists written by the real tabulon on small file bases: every list type byte for
// byte, parts of DYNAMIC lists, the duplicate list, announcements against the real kordex's
// index, HTML lists checked by tidy and a browser, and the failures that must keep the old
// list whole.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/list_test_util.h"

namespace {

namespace fs = std::filesystem;

// The first line of the template appears once per area, the @FORMAT line once per entry. The two
// @VAR fields show an entry's neighbours: NIL at the end of the area's entries, COMMENT beside a
// comment line, and nothing beside another file. A second description line is indented by 40
// blanks, the first number of FILEDESC.
const std::string kEntryTemplate =
    "[@AREANAME]\r\n"
    "@FORMAT(@FILENAME @FILESIZE(#####) <@VAR(%FILEPREV%)|@VAR(%FILENEXT%)> @FILEDESC(40,79,0,,))\r\n";

// Two areas in the division TOOLS and a CD area outside it; dates fixed or relative to now.
void ToolBase(const ListBase& base) {
  // The fixed dates of 2020 lie far outside the 10 days of NEW.TXT, while the relative ones (1, 2
  // and 3 days ago) lie well inside, so the expected lists hold on whatever day the test runs.
  base.File("UTIL/A.ZIP", "abc", "2020-01-02");
  base.FileDaysAgo("UTIL/B.ZIP", "hello", 2);
  // This file is on the disk and has a line in FILES.BBS, yet no list may show it, and the footer
  // of TOOLS.UTIL counts 4 files: A, B, C and OFF.
  base.File("UTIL/@SECRET.ZIP", "zz", "2020-01-02");
  // C.ZIP has no line in FILES.BBS. It enters the lists through AUTOADDFILES alone, with the text
  // for a missing description, and is the one entry of ORPHAN.TXT. At one day old it is also the
  // newest file of its area.
  base.FileDaysAgo("UTIL/C.ZIP", "orphan", 1);
  // The lines are out of order on purpose, since the lists sort them. The expected lists show what
  // becomes of the comments: "-- between --" follows A.ZIP to the front, and "-- Tools --", which
  // has no entry before it, stays just ahead of B.ZIP. OFF.ZIP has no file and is shown with size
  // 0.
  base.Write("UTIL/FILES.BBS",
             "-- Tools --\r\nB.ZIP Second file\r\n  more text\r\nA.ZIP First file\r\n"
             "-- between --\r\nOFF.ZIP gone away\r\n@SECRET.ZIP hidden\r\n");
  base.FileDaysAgo("EDIT/E.ZIP", "eeee", 3);
  base.File("EDIT/F.TXT", "ff", "2020-01-02");
  // Five days in the future: G.ZIP stands in ALL.TXT but not in NEW.TXT, and the footer names
  // E.ZIP, three days old, as the newest file of the area.
  base.FileDaysAgo("EDIT/G.ZIP", "ggg", -5);
  base.Write("EDIT/FILES.BBS", "E.ZIP Editor\r\nF.TXT Help text\r\nG.ZIP From the future\r\n");
  base.FileDaysAgo("CD/CD.ZIP", "cd", 2);
  base.Write("CD/FILES.BBS", "CD.ZIP On the disc\r\n");
  // With USEFILEDIVISION the areas inside the block are called TOOLS.UTIL and TOOLS.EDIT, and the
  // filters in the configuration have to use these names. CDROM stands after the block, so its
  // group tag and description are empty and its group title is just "#  ".
  base.Areas("FILEDIVISIONBEGIN TOOLS S10 M Tools\r\n" +
             ListBase::Area("UTIL", "UTIL", "  FILEINFO Utilities\r\n") +
             ListBase::Area("EDIT", "EDIT", "  FILEINFO Editors\r\n") +
             "FILEDIVISIONEND\r\n" +
             ListBase::Area("CDROM", "CD", "  TYPE CD\r\n  FILEINFO Disc\r\n"));
  base.Write("AH.TPL", kEntryTemplate);
  base.Write("AF.TPL", "Files: @FILES  Newest: @NEWFNAME @NEWFSIZE(###)\r\n");
  base.Write("GT.TPL", "# @GROUPTAG @GROUPDESC\r\n");
  base.Write("LT.TPL", "Title @LISTTYP\r\n");
  base.Write("NOFMT.TPL", "[@AREANAME]\r\n");
  base.Write("RH.TPL", "Report @LISTTYP\r\n");
  // The line before @FORMAT is written once per group and the @FORMAT line once per area of that
  // group.
  base.Write("GH.TPL", "Group @GROUPTAG: @FILES files in @AREAS areas\r\n"
                       "@FORMAT(- @AREANAME @FILES)\r\n");
  base.Write("GF.TPL", "End of @GROUPTAG\r\n");
  base.Write("RF.TPL", "Total @FILES files, @AREAS areas, @GROUPS groups\r\n");
}

// Shared by NOFMT.TXT, REPORT.TXT and NONE.TXT, so a change here changes the expected text of all
// three. The totals include entries without a file: 4 in TOOLS.UTIL, 3 in TOOLS.EDIT and 1 in
// CDROM make 8.
const std::string kReportTemplates =
    "  REPORTHEADER RH.TPL\r\n  GROUPHEADER GH.TPL\r\n  GROUPFOOTER GF.TPL\r\n"
    "  REPORTFOOTER RF.TPL\r\n";

// One run writes all eight lists from the same areas, so the test also shows that the filters and
// the statistics of one list don't leak into the next.
TEST(OutputLists, ListsOfEveryTypeByteForByte) {
  ListBase base;
  ToolBase(base);
  // A FILTER line leaves out what it matches: PART.TXT filters the group TOOLS and keeps CDROM
  // alone. The two area patterns of NONE.TXT together remove the plain name CDROM and the dotted
  // names of the division. AUTOADDFILES names TOOLS.UTIL only, which is why no other area has
  // orphans.
  base.Config(
      "USEFILEDIVISION\r\nADDCOMMENT\r\nAUTOADDFILES AREA TOOLS.UTIL *.*\r\n"
      "FILELIST ALL.TXT ALL All files\r\n  LISTTITLE LT.TPL\r\n  AREAHEADER AH.TPL\r\n"
      "  AREAFOOTER AF.TPL\r\n  GROUPTITLE GT.TPL\r\nEND FILELIST\r\n"
      "FILELIST NEW.TXT NEW 10 New files\r\n  AREAHEADER AH.TPL\r\n  AREAFOOTER AF.TPL\r\n"
      "  GROUPTITLE GT.TPL\r\nEND FILELIST\r\n"
      "FILELIST HIDE.TXT ALL Hidden\r\n  HIDETYPECD\r\n  AREAHEADER AH.TPL\r\n"
      "  FILTER AREA TOOLS.EDIT\r\n  FILTER FILE A.*\r\nEND FILELIST\r\n"
      "FILELIST NOFMT.TXT ALL No format\r\n  AREAHEADER NOFMT.TPL\r\n  AREAFOOTER AF.TPL\r\n"
      "  ADDAREAREPORT\r\n" + kReportTemplates + "END FILELIST\r\n"
      "FILELIST REPORT.TXT REPORT Areas\r\n" + kReportTemplates + "END FILELIST\r\n"
      "FILELIST ORPHAN.TXT ORPHAN Orphans\r\n  AREAHEADER AH.TPL\r\nEND FILELIST\r\n"
      "FILELIST PART.TXT PART Part\r\n  AREAHEADER AH.TPL\r\n  FILTER GROUP TOOLS\r\n"
      "END FILELIST\r\n"
      "FILELIST NONE.TXT REPORT Nothing\r\n  FILTER AREA *\r\n  FILTER AREA *.*\r\n" +
      kReportTemplates + "END FILELIST\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  const struct {
    const char* file;
    std::string expected;
  } lists[] = {
      // Comments with ADDCOMMENT, the group title once per block, FILEPREV and FILENEXT, the
      // area's newest file in its footer; '@' names and files in the future never count.
      {"ALL.TXT",
       "Title All files\r\n"
       "# TOOLS Tools\r\n"
       "[TOOLS.UTIL]\r\n"
       "A.ZIP        3 <NIL|COMMENT> First file\r\n"
       "-- between --\r\n"
       "-- Tools --\r\n"
       "B.ZIP        5 <COMMENT|> Second file\r\n"
       "                                        more text\r\n"
       "C.ZIP        6 <|> <No Description available>\r\n"
       "OFF.ZIP      0 <|NIL> gone away\r\n"
       "Files: 4  Newest: C.ZIP 6\r\n"
       "[TOOLS.EDIT]\r\n"
       "E.ZIP        4 <NIL|> Editor\r\n"
       "F.TXT        2 <|> Help text\r\n"
       "G.ZIP        3 <|NIL> From the future\r\n"
       "Files: 3  Newest: E.ZIP 4\r\n"
       "#  \r\n"
       "[CDROM]\r\n"
       "CD.ZIP       2 <NIL|NIL> On the disc\r\n"
       "Files: 1  Newest: CD.ZIP 2\r\n"
       "\r\n"},
      // The last 10 days, not the future; no comments.
      {"NEW.TXT",
       "# TOOLS Tools\r\n"
       "[TOOLS.UTIL]\r\n"
       "B.ZIP        5 <NIL|> Second file\r\n"
       "                                        more text\r\n"
       "C.ZIP        6 <|NIL> <No Description available>\r\n"
       "Files: 2  Newest: C.ZIP 6\r\n"
       "[TOOLS.EDIT]\r\n"
       "E.ZIP        4 <NIL|NIL> Editor\r\n"
       "Files: 1  Newest: E.ZIP 4\r\n"
       "#  \r\n"
       "[CDROM]\r\n"
       "CD.ZIP       2 <NIL|NIL> On the disc\r\n"
       "Files: 1  Newest: CD.ZIP 2\r\n"
       "\r\n"},
      // FILTER leaves out an area and the files A.* (with the comment that belongs to A.ZIP);
      // HIDETYPECD the CD area; the other comment stays.
      {"HIDE.TXT",
       "[TOOLS.UTIL]\r\n"
       "-- Tools --\r\n"
       "B.ZIP        5 <COMMENT|> Second file\r\n"
       "                                        more text\r\n"
       "C.ZIP        6 <|> <No Description available>\r\n"
       "OFF.ZIP      0 <|NIL> gone away\r\n"
       "\r\n"},
      // An AREAHEADER without @FORMAT: no entries, no header, no footer; the areas still count.
      {"NOFMT.TXT",
       "Report No format\r\n"
       "Group TOOLS: 7 files in 2 areas\r\n"
       "- TOOLS.UTIL 4\r\n"
       "- TOOLS.EDIT 3\r\n"
       "End of TOOLS\r\n"
       "Group : 1 files in 1 areas\r\n"
       "- CDROM 1\r\n"
       "End of \r\n"
       "Total 8 files, 3 areas, 2 groups\r\n"
       "\r\n"},
      {"REPORT.TXT",
       "Report Areas\r\n"
       "Group TOOLS: 7 files in 2 areas\r\n"
       "- TOOLS.UTIL 4\r\n"
       "- TOOLS.EDIT 3\r\n"
       "End of TOOLS\r\n"
       "Group : 1 files in 1 areas\r\n"
       "- CDROM 1\r\n"
       "End of \r\n"
       "Total 8 files, 3 areas, 2 groups\r\n"
       "\r\n"},
      {"ORPHAN.TXT",
       "[TOOLS.UTIL]\r\n"
       "C.ZIP        6 <NIL|NIL> <No Description available>\r\n"
       "\r\n"},
      {"PART.TXT",
       "[CDROM]\r\n"
       "CD.ZIP       2 <NIL|NIL> On the disc\r\n"
       "\r\n"},
      // A report that leaves out every area still has statistics: header and footer.
      {"NONE.TXT", "Report Nothing\r\nTotal 0 files, 0 areas, 0 groups\r\n\r\n"},
  };
  // EXPECT rather than ASSERT, so that one wrong list doesn't hide the results of the others.
  for (const auto& list : lists) EXPECT_EQ(base.Read(list.file), list.expected) << list.file;
  // Nothing is left beside the lists.
  for (const auto& entry : fs::directory_iterator(base.inst().dir()))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

}  // namespace

namespace {

// Two division blocks with orphans in one area of each, and an area outside any division.
void DivisionBase(const ListBase& base) {
  // NEWA.ZIP here and NEWB.ZIP below have no line in their FILES.BBS. They are the only orphans,
  // one in each division, so ORPHAN lists can have two parts and no more.
  base.File("A1/X.ZIP", "x", "2020-01-02");
  base.File("A1/NEWA.ZIP", "orphan", "2020-01-03");
  base.Write("A1/FILES.BBS", "X.ZIP Ex\r\n");
  base.File("A2/Y.ZIP", "yy", "2020-01-02");
  base.Write("A2/FILES.BBS", "Y.ZIP Why\r\n");
  base.File("B1/Z.ZIP", "zzz", "2020-01-02");
  base.File("B1/NEWB.ZIP", "orphan", "2020-01-03");
  base.Write("B1/FILES.BBS", "Z.ZIP Zed\r\n");
  base.File("OUT/W.ZIP", "w", "2020-01-02");
  base.Write("OUT/FILES.BBS", "W.ZIP Double-u\r\n");
  // The tag NET.ONE contains a dot itself. The full area name is then NET.ONE.A1, while {ATAG}
  // must still give only A1, as the file name A1A1.TXT shows.
  base.Areas("FILEDIVISIONBEGIN NET.ONE S10 M First\r\n" + ListBase::Area("A1", "A1") +
             ListBase::Area("A2", "A2") + "FILEDIVISIONEND\r\n" +
             "FILEDIVISIONBEGIN TWO S10 M Second\r\n" + ListBase::Area("B1", "B1") +
             "FILEDIVISIONEND\r\n" + ListBase::Area("OUTSIDE", "OUT"));
  // @CURNUMBER and @LISTTYP print the part's number and its title after the placeholders are
  // filled in, so each area header tells which part it was written for.
  base.Write("E.TPL", "[@AREANAME] @CURNUMBER @LISTTYP\r\n@FORMAT(@FILENAME @FILEDESC(20,79,0,,))\r\n");
  base.Write("T.TPL", "Title @LISTTYP\r\n");
}

TEST(OutputLists, DynamicListsGetOnePartPerDivisionOrPerArea) {
  ListBase base;
  DivisionBase(base);
  // The first filter leaves out every group and the second takes the part's own group back, so the
  // later line must win. For part 1 it reads FILTER NOT GROUP NET.ONE. For the area outside any
  // division the tag is empty, which gives the file P3-.TXT.
  const std::string own_division = "  FILTER GROUP *\r\n  FILTER NOT GROUP {GTAG}\r\n";
  // Four DYNAMIC lists, each with numbers of its own starting at 1. SINGLEAREALIST makes a part
  // per area instead of per division: the A lists reach number 4, the P lists number 3.
  // Placeholders work in either case, {GTAG} in the file name and {GTag} in the title.
  base.Config(
      "USEFILEDIVISION\r\nAUTOADDFILES AREA *.* *.*\r\nAUTOADDFILES AREA * *.*\r\n"
      "FILELIST DYNAMIC P{NUM}-{GTAG}.TXT ALL Part {NUM} of {GTag}\r\n  LISTTITLE T.TPL\r\n"
      "  AREAHEADER E.TPL\r\n" + own_division + "END FILELIST\r\n"
      "FILELIST DYNAMIC A{NUM}{ATAG}.TXT ALL Area {ATAG}\r\n  SINGLEAREALIST\r\n"
      "  LISTTITLE T.TPL\r\n  AREAHEADER E.TPL\r\nEND FILELIST\r\n"
      "FILELIST DYNAMIC O{NUM}.TXT ORPHAN Orphans\r\n  SINGLEAREALIST\r\n"
      "  AREAHEADER E.TPL\r\nEND FILELIST\r\n"
      "FILELIST DYNAMIC Q{NUM}.TXT ORPHAN Orphans per division\r\n  AREAHEADER E.TPL\r\n" +
      own_division + "END FILELIST\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  const struct {
    const char* file;
    std::string expected;
  } lists[] = {
      // One part per division, numbered in turn, named and titled with {Num} and {GTag}.
      {"P1-NET.ONE.TXT",
       "Title Part 1 of NET.ONE\r\n"
       "[NET.ONE.A1] 1 Part 1 of NET.ONE\r\n"
       "NEWA.ZIP     <No Description available>\r\n"
       "X.ZIP        Ex\r\n"
       "[NET.ONE.A2] 1 Part 1 of NET.ONE\r\n"
       "Y.ZIP        Why\r\n"
       "\r\n"},
      {"P2-TWO.TXT",
       "Title Part 2 of TWO\r\n"
       "[TWO.B1] 2 Part 2 of TWO\r\n"
       "NEWB.ZIP     <No Description available>\r\n"
       "Z.ZIP        Zed\r\n"
       "\r\n"},
      {"P3-.TXT",
       "Title Part 3 of \r\n"
       "[OUTSIDE] 3 Part 3 of \r\n"
       "W.ZIP        Double-u\r\n"
       "\r\n"},
      // One list per area, with {ATag}.
      {"A1A1.TXT",
       "Title Area A1\r\n"
       "[NET.ONE.A1] 1 Area A1\r\n"
       "NEWA.ZIP     <No Description available>\r\n"
       "X.ZIP        Ex\r\n"
       "\r\n"},
      {"A4OUTSIDE.TXT",
       "Title Area OUTSIDE\r\n"
       "[OUTSIDE] 4 Area OUTSIDE\r\n"
       "W.ZIP        Double-u\r\n"
       "\r\n"},
      // ORPHAN lists per area and per division: numbered apart, none overwrites another.
      {"O1.TXT", "[NET.ONE.A1] 1 Orphans\r\nNEWA.ZIP     <No Description available>\r\n\r\n"},
      {"O2.TXT", "[TWO.B1] 2 Orphans\r\nNEWB.ZIP     <No Description available>\r\n\r\n"},
      {"Q1.TXT",
       "[NET.ONE.A1] 1 Orphans per division\r\nNEWA.ZIP     <No Description available>\r\n"
       "\r\n"},
      {"Q2.TXT",
       "[TWO.B1] 2 Orphans per division\r\nNEWB.ZIP     <No Description available>\r\n\r\n"},
  };
  for (const auto& list : lists) EXPECT_EQ(base.Read(list.file), list.expected) << list.file;
  // Collected only for the failure message below, to show which parts the run did write.
  std::string written;
  for (const auto& entry : fs::directory_iterator(base.inst().dir()))
    if (entry.path().extension() == ".TXT") written += entry.path().filename().string() + " ";
  // The two A parts not compared above must exist, and the third ORPHAN parts must not, since the
  // areas without orphans get no part and use up no number. The first letter of the name says
  // which is expected: A2A2.TXT must be there, O3.TXT must not.
  for (const char* name : {"A2A2.TXT", "A3B1.TXT", "O3.TXT", "Q3.TXT"})
    EXPECT_EQ(base.Exists(name), std::string(name).front() == 'A') << name << ": " << written;
}

}  // namespace

namespace {

TEST(OutputLists, WriteFailureKeepsTheOldListAndEndsTheRunWith101) {
  ListBase base;
  base.File("UTIL/A.ZIP", "abc", "2020-01-02");
  base.Write("UTIL/FILES.BBS", "A.ZIP First\r\n");
  base.Areas(ListBase::Area("UTIL", "UTIL"));
  base.Write("AH.TPL", "@FORMAT(@FILENAME @FILEDESC(20,79,0,,))\r\n");
  // With its line end the header file has 6002 bytes, more than the limit of 4096, so ALL.TXT
  // cannot be completed while SMALL.TXT stays far below. It has to be written here, before the
  // limit applies.
  base.Write("BIG.TXT", std::string(6000, 'h') + "\r\n");
  base.Write("ALL.TXT", "the old list\r\n");
  base.Config("FILELIST ALL.TXT ALL All\r\n  LISTHEADERFILE BIG.TXT\r\n  AREAHEADER AH.TPL\r\n"
              "END FILELIST\r\nFILELIST SMALL.TXT ALL Small\r\n  AREAHEADER AH.TPL\r\n"
              "END FILELIST\r\n");
  // Files cannot grow beyond 4096 bytes; the write fails instead of a signal.
  std::signal(SIGXFSZ, SIG_IGN);
  // An ignored signal stays ignored across exec, so the started program sees its write fail and
  // can report it instead of being ended by SIGXFSZ.
  RunResult r = RunWithFileSizeLimit(4096, [&] { return base.Run(); });
  EXPECT_EQ(r.exit_code, 101) << r.out << r.err;
  EXPECT_EQ(base.Read("ALL.TXT"), "the old list\r\n");
  EXPECT_EQ(base.Read("SMALL.TXT"), "A.ZIP        First\r\n\r\n");  // the others are written
  EXPECT_TRUE(Has(base.Log(), "Error writing ALL.TXT, Rc: ")) << base.Log();
  // A list in progress has a name that begins with a dot, such as ".ALL.TXT." and a suffix. After
  // a failed write this file has to be gone too.
  for (const auto& entry : fs::directory_iterator(base.inst().dir()))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST(OutputLists, HundredsOfPartsNeverRunOutOfDescriptors) {
  ListBase base;
  std::string areas;
  // The filter G15? below depends on this number: it must match the last division, G150, and no
  // other. G15 itself doesn't match, or F15.ZIP would turn up in every part. With 151 divisions
  // the pattern would take in G151 as well.
  constexpr int kDivisions = 150;
  for (int d = 1; d <= kDivisions; ++d) {
    const std::string n = std::to_string(d);
    base.File("D" + n + "/F" + n + ".ZIP", "x", "2020-01-02");
    base.Write("D" + n + "/FILES.BBS", "F" + n + ".ZIP File " + n + "\r\n");
    areas += "FILEDIVISIONBEGIN G" + n + " S10 M Group " + n + "\r\n" +
             ListBase::Area("A" + n, "D" + n) + "FILEDIVISIONEND\r\n";
  }
  base.Areas(areas);
  base.Write("AH.TPL", "@FORMAT(@FILENAME @FILEDESC(20,79,0,,))\r\n");
  // Each part takes its own division's area and the last one: all parts are written for the
  // last area.
  base.Config("USEFILEDIVISION\r\nFILELIST DYNAMIC PARTS\\P{NUM}.TXT ALL Part\r\n"
              "  AREAHEADER AH.TPL\r\n  FILTER AREA *.*\r\n  FILTER NOT AREA {GTAG}.*\r\n"
              "  FILTER NOT GROUP G15?\r\nEND FILELIST\r\n");
  // At most 64 open files, hard limit included.
  base.Write("limited", "#!/bin/sh\nulimit -n 64 && exec ./tabulon \"$@\"\n");
  // The script must be executable to be started like a program. Its exec replaces the shell, so
  // the exit code checked below is that of tabulon.
  fs::permissions(base.Path("limited"), fs::perms::owner_all);
  RunResult r = base.inst().Run("limited", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  // The entry as the template lays it out: the name padded to 12 columns and one blank, so the
  // description starts after 13. "F1.ZIP" gets 7 blanks, "F150.ZIP" gets 5.
  auto line = [](int d) {
    const std::string n = std::to_string(d), name = "F" + n + ".ZIP";
    return name + std::string(13 - name.size(), ' ') + "File " + n + "\r\n";
  };
  for (int d = 1; d <= kDivisions; ++d) {
    // Each part holds its own file and then that of the last division. For part 150 the two are
    // the same area, which must appear only once.
    EXPECT_EQ(base.Read("PARTS/P" + std::to_string(d) + ".TXT"),
              line(d) + (d < kDivisions ? line(kDivisions) : "") + "\r\n")
        << d;
  }
}

}  // namespace

namespace {

// NAME compares without the extension, so Y.LZH and Y.ZIP are duplicates, while NAME.EXT keeps
// them apart. The footer counts the files beyond the first of each group: three X.ZIP give 2 and
// the two Y files give 1, which makes 3 dupes for NAME and 2 for NAME.EXT.
TEST(OutputLists, DupeListGroupsTheFilesOfSeveralAreasByNameOrByNameAndExtension) {
  const struct {
    const char* mode;
    std::string expected;
  } cases[] = {
      {"NAME",
       "Dupes\r\n"
       "X.ZIP        3 AA AA\\\r\n"
       "X.ZIP        3 BB BB\\\r\n"
       "X.ZIP        3 CC CC\\\r\n"
       "Y.LZH        4 AA AA\\\r\n"
       "Y.ZIP        4 BB BB\\\r\n"
       "3 dupes\r\n\r\n"},
      {"NAME.EXT",
       "Dupes\r\n"
       "X.ZIP        3 AA AA\\\r\n"
       "X.ZIP        3 BB BB\\\r\n"
       "X.ZIP        3 CC CC\\\r\n"
       "2 dupes\r\n\r\n"},
  };
  for (const auto& c : cases) {
    ListBase base;
    base.File("AA/X.ZIP", "xxx", "2020-01-02");
    base.File("AA/Y.LZH", "yyyy", "2020-01-02");
    // OFF.ZIP is listed in AA and BB but has no file in either, and neither mode may report it as
    // a duplicate.
    base.Write("AA/FILES.BBS", "X.ZIP x\r\nY.LZH y\r\nOFF.ZIP offline\r\n");
    base.File("BB/X.ZIP", "xxx", "2020-01-02");
    base.File("BB/Y.ZIP", "yyyy", "2020-01-02");
    base.Write("BB/FILES.BBS", "X.ZIP x\r\nY.ZIP y\r\nOFF.ZIP offline\r\n");
    base.File("CC/X.ZIP", "xxx", "2020-01-02");
    base.Write("CC/FILES.BBS", "X.ZIP x\r\n");
    base.Areas(ListBase::Area("AA", "AA") + ListBase::Area("BB", "BB") +
               ListBase::Area("CC", "CC"));
    base.Write("D.TPL", "Dupes\r\n@FORMAT(@FILENAME @FILESIZE(#) @AREANAME @FILEPATH)\r\n");
    base.Write("F.TPL", "@FILES dupes\r\n");
    base.Config(std::string("DUPECHECK ") + c.mode +
                "\r\nFILELIST DUPES.TXT DUPE Dupes\r\n  AREAHEADER D.TPL\r\n"
                "  AREAFOOTER F.TPL\r\nEND FILELIST\r\n");
    RunResult r = base.Run({"-D"});
    ASSERT_EQ(r.exit_code, 0) << c.mode << r.out << r.err << base.Log();
    EXPECT_EQ(base.Read("DUPES.TXT"), c.expected) << c.mode;
    // Makes sure that the list comes from a duplicate check that was really carried out.
    EXPECT_FALSE(Has(base.Log(), "dupecheck disabled")) << c.mode;
  }
}

}  // namespace

namespace {

// Announcements against the index the real kordex writes: a file is announced when the
// index holds no record of its name with the same or a later date.
TEST(OutputLists, AnnounceListsAnnounceWhatTheIndexDoesNotHoldYet) {
  // The order matters: kordex must record the first set of dates before the files are changed, and
  // only then may tabulon compare. NEW.ZIP, RECENT.ZIP and DISC.ZIP have lines in FILES.BBS from
  // the start, but no files yet when the index is made.
  ListBase base({"tabulon", "kordex"});
  base.File("NEWS/SAME.ZIP", "same", "2020-01-02");
  base.File("NEWS/NEWER.ZIP", "newer", "2020-01-02");
  base.File("NEWS/OLDER.ZIP", "older", "2020-03-01");
  base.Write("NEWS/FILES.BBS", "SAME.ZIP Same date\r\nNEWER.ZIP Newer now\r\n"
                               "OLDER.ZIP Older now\r\nNEW.ZIP Not indexed\r\n"
                               "RECENT.ZIP Recent\r\n");
  base.Write("DISC/FILES.BBS", "DISC.ZIP On a disc\r\n");
  base.Areas(ListBase::Area("NEWS", "NEWS") + ListBase::Area("DISC", "DISC", "  TYPE CD\r\n"));
  base.Write("A.TPL", "[@AREANAME]\r\n@FORMAT(@FILENAME @FILEDESC(20,79,0,,))\r\n");
  base.Config("FILELIST ANN0.TXT ANNOUNCE Everything new\r\n  AREAHEADER A.TPL\r\n"
              "END FILELIST\r\n"
              "FILELIST ANN10.TXT ANNOUNCE The last ten days\r\n  AREAHEADER A.TPL\r\n"
              "  SKIPOLDERTODAY 10\r\nEND FILELIST\r\n");
  RunResult r = base.inst().Run("kordex", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  ASSERT_TRUE(base.Exists("TBNANNO.IDX"));

  // NEWER.ZIP moves from January 2 to February 1, past its record, and is announced. OLDER.ZIP
  // moves back from March 1 to January 15, so its record has the later date and it is not.
  // SAME.ZIP stays as indexed.
  base.File("NEWS/NEWER.ZIP", "newer", "2020-02-01");
  base.File("NEWS/OLDER.ZIP", "older", "2020-01-15");
  base.File("NEWS/NEW.ZIP", "new", "2020-01-05");
  base.FileDaysAgo("NEWS/RECENT.ZIP", "recent", 2);
  // Recent and without a file at indexing time, just like RECENT.ZIP, but in an area of TYPE CD:
  // it must appear in neither announcement.
  base.FileDaysAgo("DISC/DISC.ZIP", "disc", 2);
  base.Write("ANN10.TXT", "last week's announcement\r\n");
  r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  EXPECT_EQ(base.Read("ANN0.TXT"),
            "[NEWS]\r\nNEW.ZIP      Not indexed\r\nNEWER.ZIP    Newer now\r\n"
            "RECENT.ZIP   Recent\r\n\r\n");
  // SKIPOLDERTODAY 10 drops NEW.ZIP and NEWER.ZIP, both dated 2020, and leaves the file of two
  // days ago. The old text of the list is replaced, not added to.
  EXPECT_EQ(base.Read("ANN10.TXT"), "[NEWS]\r\nRECENT.ZIP   Recent\r\n\r\n");

  // Without an index nothing is announced, and the old announcements go at the end.
  fs::remove(base.Path("TBNANNO.IDX"));
  // ANN0.TXT and ANN10.TXT still exist from the run before, so their absence afterwards shows that
  // this run deleted them.
  r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  EXPECT_TRUE(Has(base.Log(), "Can't open indexfile, announce disabled."));
  EXPECT_FALSE(base.Exists("ANN0.TXT"));
  EXPECT_FALSE(base.Exists("ANN10.TXT"));
}

}  // namespace

namespace {

// A tool of the system (tidy, chromium); under CI a missing one fails the test.
bool HaveTool(const char* path) {
  if (fs::exists(path)) return true;
  // Records the failure without ending the test, so the caller skips this tool's checks and goes
  // on with the next ones.
  ADD_FAILURE() << path << " is missing: make test installs it";
  return false;
}

// Runs a command line; its exit status and its standard output.
int Shell(const std::string& command, std::string& out) {
  // The result is -1 when the command did not exit normally, for instance when a signal ended it,
  // so callers can tell that from any real exit status.
  int status = -1;
  out = ShellOutput(command, &status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OutputLists, HtmlListPassesTidyAndShowsEveryDescriptionAsText) {
  ListBase base;
  base.File("UTIL/A.ZIP", "abc", "2020-01-02");
  base.File("UTIL/B.ZIP", "hello", "2020-01-03");
  // The markup characters have to come out as text, and the two bytes above 0x7F as the UTF-8
  // characters the page check below looks for. The literal is split after \xE1 because a hex
  // escape takes in every hex digit that follows, here the "be" of "ber".
  base.Write("UTIL/FILES.BBS",
             "-- Tools & more --\r\n"
             "A.ZIP <b>x</b> & \"y\"\r\n  second line\r\n"
             "B.ZIP M\x84" "rchen \xE1" "ber alles\r\n");
  base.Areas(ListBase::Area("UTIL", "UTIL", "  FILEINFO Utilities\r\n"));
  // The templates supply the head and the body tags, opened here and closed in FOOT.HTM. The html
  // element around them comes from HTMLFORMAT, as the checks of the first 14 characters and of the
  // end show.
  base.Write("T.TPL", "<head><title>@LISTTYP</title></head>\r\n<body>\r\n");
  base.Write("AH.TPL", "<h2>@AREANAME</h2>\r\n@FORMAT(<p>@FILENAME @FILEDESC(31,79,0,,)</p>)\r\n");
  base.Write("FOOT.HTM", "</body>\r\n");
  base.Config("ADDCOMMENT\r\nFILELIST LIST.HTM ALL All files\r\n  HTMLFORMAT\r\n"
              "  LISTTITLE T.TPL\r\n  AREAHEADER AH.TPL\r\n  LISTFOOTERFILE FOOT.HTM\r\n"
              "END FILELIST\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  const std::string html = base.Read("LIST.HTM");
  EXPECT_EQ(html.substr(0, 14), "<html>\r\n<!--\r\n") << html;
  EXPECT_TRUE(Has(html, "</body>\r\n</html>\r\n")) << html;
  const std::string file = base.Path("LIST.HTM").string();

  std::string out;
  if (HaveTool("/usr/bin/tidy")) {
    const int status = Shell("tidy -errors -quiet '" + file + "' 2>&1", out);
    EXPECT_GE(status, 0) << out;
    // tidy exits with 0 for a clean page, 1 for warnings and 2 for errors. Warnings are allowed
    // here.
    EXPECT_LT(status, 2) << out << html;
  }
  if (HaveTool("/usr/bin/chromium")) {
    // HOME points into the test's own folder, so the browser doesn't touch the profile of the user
    // who runs the tests. --dump-dom prints the page as the browser parsed it, not the source text
    // of the file.
    const int status = Shell("HOME='" + base.inst().dir().string() +
                                 "' chromium --headless --no-sandbox --disable-gpu --dump-dom "
                                 "'file://" + file + "' 2>/dev/null",
                             out);
    ASSERT_EQ(status, 0) << out;
    // The markup of a description is text on the page, escaped again in the DOM's source.
    for (const char* text : {"A.ZIP", "B.ZIP", "&lt;b&gt;x&lt;/b&gt; &amp; \"y\"", "second line",
                             "M\xC3\xA4rchen \xC3\x9F" "ber alles", "Tools &amp; more"})
      EXPECT_TRUE(Has(out, text)) << text << "\n" << out;
    // A real b element in the DOM would mean that the description had been taken as markup.
    EXPECT_FALSE(Has(out, "<b>x</b>")) << out;
  }
}

// Templates and header or footer files saved on Linux (LF alone) give a list whose every line
// ends with CR LF, as a list from DOS-saved files does.
TEST(OutputLists, EveryListLineEndsWithCrLf) {
  ListBase base;
  base.File("UTIL/A.ZIP", "abc", "2020-01-02");
  base.File("UTIL/B.ZIP", "hello", "2020-01-03");
  base.Write("UTIL/FILES.BBS", "A.ZIP First file\r\n  its second line\r\nB.ZIP Second file\r\n");
  base.Areas(ListBase::Area("UTIL", "UTIL"));
  base.Write("T.TPL", "All files\nof the week\n");
  // The @FORMAT argument itself contains a line break, so line ends produced inside an entry are
  // covered as well as those between template lines.
  base.Write("AH.TPL", "Area @AREANAME\n\n@FORMAT(@FILENAME\n  @FILEDESC(15,79,0,,))\n");
  base.Write("HEAD.TXT", "header line one\nheader line two\n");
  base.Write("FOOT.TXT", "footer\n");
  base.Config("FILELIST LIST.TXT ALL All files\n  LISTTITLE T.TPL\n  AREAHEADER AH.TPL\n"
              "  LISTHEADERFILE HEAD.TXT\n  LISTFOOTERFILE FOOT.TXT\nEND FILELIST\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  const std::string list = base.Read("LIST.TXT");
  for (const char* text : {"of the week\r\n", "header line two\r\n", "Area UTIL\r\n",
                           "its second line\r\n", "footer\r\n"})
    EXPECT_TRUE(Has(list, text)) << text << "\n" << list;
  // Checks both directions: each LF needs a CR before it and each CR an LF after it. The second
  // half catches a line end converted twice, as in CR CR LF, where the first CR is followed by
  // another CR.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '\n') {
      EXPECT_TRUE(i > 0 && list[i - 1] == '\r') << i << "\n" << list;
    } else if (list[i] == '\r') {
      EXPECT_TRUE(i + 1 < list.size() && list[i + 1] == '\n') << i << "\n" << list;
    }
  }
}

// Names with "&" and "'" are names like any other: in an HTML list they stand in a link's
// attribute and in its text, and the page still passes tidy and links to the files.
TEST(OutputLists, HtmlNamesAreEscapedInTextAndAttributes) {
  ListBase base;
  base.File("UTIL/A&B.ZIP", "abc", "2020-01-02");
  base.File("UTIL/IT'S.ZIP", "hello", "2020-01-03");
  base.Write("UTIL/FILES.BBS", "A&B.ZIP Tools and more\r\nIT'S.ZIP It is here\r\n");
  base.Areas(ListBase::Area("UTIL", "UTIL"));
  base.Write("T.TPL", "<head><title>Files</title></head>\r\n<body>\r\n");
  // The link's attribute is in single quotes on purpose: an unescaped apostrophe in IT'S.ZIP would
  // end it after "IT". That is why the name must appear with &#39; below.
  base.Write("AH.TPL",
             "@FORMAT(<p><a href='@FILENAME'>@FILENAME</a> @FILEDESC(31,79,0,,)</p>)\r\n");
  base.Write("FOOT.HTM", "</body>\r\n");
  base.Config("FILELIST LIST.HTM ALL All files\r\n  HTMLFORMAT\r\n  LISTTITLE T.TPL\r\n"
              "  AREAHEADER AH.TPL\r\n  LISTFOOTERFILE FOOT.HTM\r\nEND FILELIST\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  const std::string html = base.Read("LIST.HTM");
  EXPECT_TRUE(Has(html, "<a href='A&amp;B.ZIP'>A&amp;B.ZIP</a>")) << html;
  EXPECT_TRUE(Has(html, "<a href='IT&#39;S.ZIP'>IT&#39;S.ZIP</a>")) << html;
  const std::string file = base.Path("LIST.HTM").string();
  std::string out;
  if (HaveTool("/usr/bin/tidy")) {
    const int status = Shell("tidy -errors -quiet '" + file + "' 2>&1", out);
    EXPECT_GE(status, 0) << out;
    EXPECT_LT(status, 2) << out << html;
    // The page has no DOCTYPE line; tidy finds nothing else to warn of.
    std::size_t start = 0;
    // Goes through tidy's output line by line, each one ending at a line feed, and accepts only
    // the DOCTYPE message. An empty output passes.
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_TRUE(Has(out.substr(start, end - start), "missing <!DOCTYPE>")) << out << html;
  }
  if (HaveTool("/usr/bin/chromium")) {
    const int status = Shell("HOME='" + base.inst().dir().string() +
                                 "' chromium --headless --no-sandbox --disable-gpu --dump-dom "
                                 "'file://" + file + "' 2>/dev/null",
                             out);
    ASSERT_EQ(status, 0) << out;
    // The browser reads each link back as the file's own name.
    EXPECT_TRUE(Has(out, "<a href=\"A&amp;B.ZIP\">A&amp;B.ZIP</a>")) << out;
    // The browser writes attributes out in double quotes, so the apostrophe needs no escape any
    // more, while "&" is still written as &amp;.
    EXPECT_TRUE(Has(out, "<a href=\"IT'S.ZIP\">IT'S.ZIP</a>")) << out;
  }
}

}  // namespace

namespace {

// The sample file base of make demo: its lists are written, the title of the all-files list
// in the banner font BIG.FNT.
TEST(OutputLists, SampleFileBaseWritesItsLists) {
  // Uses Installation directly, because the configuration and the areas come from the examples
  // folder and not from the helpers of ListBase.
  Installation inst({"tabulon"});
  fs::copy(fs::path(TABULON_SOURCE_DIR) / "examples", inst.dir(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string all = inst.Read("ALLFILES.TXT");
  const std::string banner_top =
      "\xdb\xdf\xdf\xdc \xdb\xdf\xdf\xdf \xdb\xdc \xdc\xdb \xdc\xdf\xdf\xdc    "
      "\xdb\xdf\xdf\xdc \xdb\xdf\xdf\xdc \xdc\xdf\xdf\xdf    "
      "\xdb\xdf\xdf\xdf \xdf\xdb\xdf \xdb    \xdb\xdf\xdf\xdf \xdc\xdf\xdf\xdf\r\n";
  // Only the top row of the banner is compared, but at the very start of the list, so nothing may
  // be written before the title.
  EXPECT_EQ(all.substr(0, banner_top.size()), banner_top) << all;
  for (const char* name : {"PACKDEMO.ZIP", "KEYS.TXT", "ORPHAN.TXT", "=== Tools and utilities ==="})
    EXPECT_TRUE(Has(all, name)) << name << "\n" << all;
  EXPECT_TRUE(Has(inst.Read("NEWFILES.TXT"), "HELLO.TXT"));
  const std::string html = inst.Read("ALLFILES.HTM");
  EXPECT_TRUE(Has(html, "<p><b>TINYED.ZIP</b> 180 bytes: Tiny full-screen text editor</p>"))
      << html;
  EXPECT_TRUE(Has(html, "</body>\r\n</html>\r\n")) << html;
}

}  // namespace

namespace {

// Without ADDCOMMENT a list takes no comment lines, and FILENEXT still sees them; an area
// whose newest file is older than 1980 (an offline entry) shows no other area's file.
TEST(OutputLists, CommentsOnlyWithAddCommentAndNewestFileOfEachArea) {
  ListBase base;
  base.File("X/A.ZIP", "abc", "2020-01-02");
  base.File("X/B.ZIP", "b", "2020-01-02");
  base.Write("X/FILES.BBS", "A.ZIP First\r\n-- comment --\r\nB.ZIP Second\r\n");
  // The only entry of Y has no file, so the area has no newest file. Its footer must show an empty
  // name and size 0, not A.ZIP left over from area X; the brackets in AF.TPL make the empty name
  // visible.
  base.Write("Y/FILES.BBS", "OFF.ZIP Not on disk\r\n");
  base.Areas(ListBase::Area("X", "X") + ListBase::Area("Y", "Y"));
  base.Write("AH.TPL", kEntryTemplate);
  base.Write("AF.TPL", "Newest: [@NEWFNAME] [@NEWFSIZE(#)]\r\n");
  // NOSORT keeps the order of FILES.BBS, so the comment stays between the two files. A.ZIP then
  // shows COMMENT as its next entry although the comment isn't written, while the FILEPREV of
  // B.ZIP is empty. Both files have the same date, and the first one counts as the newest.
  base.Config("NOSORT AREA * LIST\r\n"
              "FILELIST ALL.TXT ALL All\r\n  AREAHEADER AH.TPL\r\n  AREAFOOTER AF.TPL\r\n"
              "END FILELIST\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  EXPECT_EQ(base.Read("ALL.TXT"),
            "[X]\r\n"
            "A.ZIP        3 <NIL|COMMENT> First\r\n"
            "B.ZIP        1 <|NIL> Second\r\n"
            "Newest: [A.ZIP] [3]\r\n"
            "[Y]\r\n"
            "OFF.ZIP      0 <NIL|NIL> Not on disk\r\n"
            "Newest: [] [0]\r\n"
            "\r\n");
}

// A run killed while it writes its lists leaves the old lists whole.
TEST(OutputLists, KillDuringTheRunLeavesTheOldListWhole) {
  ListBase base;
  std::string list;
  // The many entries make the writing of the list last long enough for the condition below to
  // catch it in progress.
  for (int i = 0; i < 40000; ++i) list += "F" + std::to_string(i) + ".ZIP A file not on disk\r\n";
  base.Write("X/FILES.BBS", list);
  base.Areas(ListBase::Area("X", "X"));
  base.Write("AH.TPL", kEntryTemplate);
  base.Write("ALL.TXT", "the old list\r\n");
  base.Config("FILELIST ALL.TXT ALL All\r\n  AREAHEADER AH.TPL\r\nEND FILELIST\r\n");
  // True as soon as the unfinished list exists under its temporary name; rfind with position 0
  // tests for a prefix.
  auto writing = [&base] {
    for (const auto& entry : fs::directory_iterator(base.inst().dir()))
      if (entry.path().filename().string().rfind(".ALL.TXT.", 0) == 0) return true;
    return false;
  };
  RunResult r = base.inst().Run("tabulon", {}, {}, 60, SignalPlan{SIGKILL, writing});
  // Without this check a run that finished early would have replaced the list and the comparison
  // below would say nothing about a kill. SIGKILL cannot be caught, so the old list survives only
  // if the new one is written under another name first.
  ASSERT_EQ(r.signal, SIGKILL) << "the run ended before it was killed";
  EXPECT_EQ(base.Read("ALL.TXT"), "the old list\r\n");
}

}  // namespace

namespace {

// Lists that lay entries out through the same entry line share the laid-out entries; a line
// that shows the list (LISTTYP) and an HTML list still get their own.
TEST(OutputLists, ListsThatLayOutAlikeShowWhatEachListAloneWould) {
  ListBase base;
  base.File("UTIL/A.ZIP", "abc", "2020-01-02");
  base.File("UTIL/B.ZIP", "hello", "2020-01-03");
  base.Write("UTIL/FILES.BBS", "A.ZIP First <file>\r\nB.ZIP Second file\r\n  more text\r\n");
  base.Areas(ListBase::Area("UTIL", "UTIL"));
  base.Write("E.TPL", "@FORMAT(@FILENAME @FILEDESC(20,79,0,,))\r\n");
  base.Write("L.TPL", "@FORMAT(@LISTTYP: @FILENAME @FILEDESC(20,79,0,,))\r\n");
  // The lists are mixed on purpose: PAGE.HTM and FIRST.TXT stand between ONE.TXT and TWO.TXT,
  // which use the same template. An entry laid out for HTML, or one with another list's title,
  // would show up in TWO.TXT or SECOND.TXT if it were shared wrongly.
  base.Config(
      "FILELIST ONE.TXT ALL One\r\n  AREAHEADER E.TPL\r\nEND FILELIST\r\n"
      "FILELIST PAGE.HTM ALL Page\r\n  HTMLFORMAT\r\n  AREAHEADER E.TPL\r\nEND FILELIST\r\n"
      "FILELIST FIRST.TXT ALL First\r\n  AREAHEADER L.TPL\r\nEND FILELIST\r\n"
      "FILELIST TWO.TXT ALL Two\r\n  AREAHEADER E.TPL\r\nEND FILELIST\r\n"
      "FILELIST SECOND.TXT ALL Second\r\n  AREAHEADER L.TPL\r\nEND FILELIST\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  const std::string plain =
      "A.ZIP        First <file>\r\n"
      "B.ZIP        Second file\r\n"
      "                    more text\r\n"
      "\r\n";
  EXPECT_EQ(base.Read("ONE.TXT"), plain);
  EXPECT_EQ(base.Read("TWO.TXT"), plain);
  EXPECT_EQ(base.Read("FIRST.TXT"),
            "First: A.ZIP        First <file>\r\n"
            "First: B.ZIP        Second file\r\n"
            "                    more text\r\n"
            "\r\n");
  EXPECT_EQ(base.Read("SECOND.TXT"),
            "Second: A.ZIP        First <file>\r\n"
            "Second: B.ZIP        Second file\r\n"
            "                    more text\r\n"
            "\r\n");
  const std::string page = base.Read("PAGE.HTM");
  // The HTML list uses the same template as ONE.TXT, but without padding and with the description
  // on one line, so entries laid out for a text list cannot serve it.
  EXPECT_NE(page.find("A.ZIP First &lt;file&gt;\r\n"), std::string::npos) << page;
  EXPECT_NE(page.find("B.ZIP Second file more text\r\n"), std::string::npos) << page;
}

}  // namespace
