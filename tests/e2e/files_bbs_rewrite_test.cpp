// The FILES.BBS rewrite run by the real tabulon on small file bases: the bytes written, what a
// second run leaves, the areas left alone, the header-only list, erases and debug mode, and the
// failures that must leave the old list whole.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/rewrite_test_util.h"

namespace {

namespace fs = std::filesystem;

const std::string kHeaderCfg = "BBSHEADER AREA * HDR.TPL\r\nAUTOADDFILES AREA * *.*\r\n";
const std::string kList =
    "-- Tools --\r\n"
    "B.ZIP      Second file\r\n"
    "                     more text\r\n"
    "A.ZIP  First file\r\n"
    "OFF.ZIP   gone away\r\n";

void ThreeFiles(const SmallBase& base) {
  base.Write("HDR.TPL", "Tools of the week\r\n");
  base.File("FILES/A.ZIP", "abc", "2020-01-02");
  base.File("FILES/B.ZIP", "hello", "2020-01-03");
  base.File("FILES/C.ZIP", "orphan", "2020-01-04");
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  base.Write("FILES/FILES.BBS", kList);
}

struct OrderCase {
  const char* what;
  std::string cfg;
  std::string expected;
};

TEST(FilesBbsRewrite, WritesTheListByteForByteAndASecondRunChangesNothing) {
  const std::string head = "Tools of the week\x16\x05\r\n";
  const OrderCase cases[] = {
      {"name order", kHeaderCfg,
       head + "A.ZIP        First file\r\n"
              "-- Tools --\r\n"
              "B.ZIP        Second file\r\n"
              "                               more text\r\n"
              "C.ZIP        <No Description available>\r\n"
              "OFF.ZIP      gone away\r\n"},
      {"NOSORT keeps the list's order", kHeaderCfg + "NOSORT AREA UTIL BBS\r\n",
       head + "-- Tools --\r\n"
              "B.ZIP        Second file\r\n"
              "                               more text\r\n"
              "A.ZIP        First file\r\n"
              "OFF.ZIP      gone away\r\n"
              "C.ZIP        <No Description available>\r\n"},
  };
  for (const OrderCase& c : cases) {
    SmallBase base;
    base.Config(c.cfg);
    ThreeFiles(base);
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    EXPECT_EQ(base.Read("FILES/FILES.BBS"), c.expected) << c.what;
    EXPECT_FALSE(base.Exists("FILES/FILES.B$$")) << c.what;
    EXPECT_FALSE(Has(base.Log(), "Empty area")) << c.what;
    r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(base.Read("FILES/FILES.BBS"), c.expected) << c.what << " (second run)";
  }
}

// What stands above the first file: comment runs go with the files after them, the runs left
// over stay at the head, and lines that are no entry stay at the very top in their order. The
// second run writes the same bytes as the first, however many such lines there are.
TEST(FilesBbsRewrite, TheLinesAboveTheFirstFileKeepTheirPlaceRunAfterRun) {
  struct Case {
    const char* what;
    std::string list;
    std::string expected;
  };
  const Case cases[] = {
      {"colour lines that are no header (LF ends), a comment run, one file",
       "\x1b[1;33mhello\x16\x05\n\x1b[0m=====\x16\x05\n-----\n- text\n-----\nA.ZIP library\n",
       "\x1b[1;33mhello\x16\x05\n\x1b[0m=====\x16\x05\n-----\n- text\n-----\n"
       "A.ZIP        library\r\n"},
      {"two kept lines and a comment run above two files",
       "<1>\r\n<2>\r\n-- run\r\nB.ZIP b\r\nA.ZIP a\r\n",
       "<1>\r\n<2>\r\nA.ZIP        a\r\n-- run\r\nB.ZIP        b\r\n"},
      {"comment runs parted by kept lines",
       "-- one\r\n<x>\r\n-- two\r\n<y>\r\n-- three\r\nB.ZIP b\r\nA.ZIP a\r\n",
       "<x>\r\n<y>\r\n-- one\r\n-- two\r\nA.ZIP        a\r\n-- three\r\nB.ZIP        b\r\n"},
      {"comment runs parted by lines that vanish: the one left over stands first",
       "-- one\r\n*.GIF none\r\n-- two\r\n*.JPG none\r\n-- three\r\nA.ZIP a\r\n",
       "-- two\r\n-- one\r\n-- three\r\nA.ZIP        a\r\n"},
  };
  for (const Case& c : cases) {
    SmallBase base;
    base.Config("");
    base.Areas(SmallBase::Area("UTIL", "FILES"));
    base.File("FILES/A.ZIP", "abc", "2020-01-02");
    base.File("FILES/B.ZIP", "hello", "2020-01-03");
    base.Write("FILES/FILES.BBS", c.list);
    for (int run = 1; run <= 2; ++run) {
      const RunResult r = base.Run();
      ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
      EXPECT_EQ(base.Read("FILES/FILES.BBS"), c.expected) << c.what << ", run " << run;
    }
  }
}

// Without a BBSHEADER entry line the rewrite writes the default line: what stood between the name
// and the description (download counters, free-download flags, a DATELIST size and date) stays
// as it was. Only the name column is padded to its width.
TEST(FilesBbsRewrite, TheDefaultEntryLineKeepsCountersFlagsAndDatelistColumns) {
  const struct {
    const char* what;
    std::string area_extra;
    std::string before;
    std::string after;
  } cases[] = {
      {"counters", "",
       "A.ZIP        [00] First file\r\n"
       "                               more text\r\n"
       "B.ZIP [ 3] Counter behind one blank\r\n"
       "C.ZIP        /tb [12] Flags and counter\r\n"
       "D.ZIP        No counter at all\r\n",
       "A.ZIP        [00] First file\r\n"
       "                               more text\r\n"
       "B.ZIP        [ 3] Counter behind one blank\r\n"
       "C.ZIP        /tb [12] Flags and counter\r\n"
       "D.ZIP        No counter at all\r\n"},
      {"DATELIST size and date columns", "  TYPE DATELIST\r\n",
       "A.ZIP            3 01-02-20 [00] First file\r\n"
       "                               more text\r\n"
       "B.ZIP 5 01-03-20 Second file\r\n"
       "C.ZIP            6 01-04-20  Two blanks before this one\r\n"
       "D.ZIP        2 1999 tax forms\r\n",
       "A.ZIP            3 01-02-20 [00] First file\r\n"
       "                               more text\r\n"
       "B.ZIP        5 01-03-20 Second file\r\n"
       "C.ZIP            6 01-04-20  Two blanks before this one\r\n"
       "D.ZIP        2 1999 tax forms\r\n"},
  };
  for (const auto& c : cases) {
    SmallBase base;
    base.Config("DLCOUNTER [00]\r\n");
    base.Areas(SmallBase::Area("UTIL", "FILES", c.area_extra));
    base.File("FILES/A.ZIP", "abc", "2020-01-02");
    base.File("FILES/B.ZIP", "hello", "2020-01-03");
    base.File("FILES/C.ZIP", "orphan", "2020-01-04");
    base.File("FILES/D.ZIP", "taxes", "2020-01-05");
    base.Write("FILES/FILES.BBS", c.before);
    for (int run = 1; run <= 2; ++run) {
      RunResult r = base.Run();
      ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
      EXPECT_EQ(base.Read("FILES/FILES.BBS"), c.after) << c.what << ", run " << run;
    }
  }
}

// A DATELIST entry whose name stands alone on its line, its description below: the name ends at
// the line's end (the size and date are looked for there, not in the lines below), the run ends
// normally and the description stays.
TEST(FilesBbsRewrite, ADatelistNameAloneOnItsLineKeepsTheLinesBelow) {
  SmallBase base;
  base.Config("");
  base.Areas(SmallBase::Area("UTIL", "FILES", "  TYPE DATELIST\r\n"));
  base.File("FILES/A.ZIP", "abc", "2020-01-02");
  base.File("FILES/B.ZIP", "hello", "2020-01-03");
  base.Write("FILES/FILES.BBS", "A.ZIP\r\n"
                                "                               described below\r\n"
                                "B.ZIP        5 01-03-20 Second file\r\n");
  std::string first;
  for (int run = 1; run <= 2; ++run) {
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string now = base.Read("FILES/FILES.BBS");
    EXPECT_NE(now.find("A.ZIP"), std::string::npos) << now;
    EXPECT_NE(now.find("described below"), std::string::npos) << now;
    EXPECT_NE(now.find("B.ZIP        5 01-03-20 Second file\r\n"), std::string::npos) << now;
    if (run == 1) first = now;
    else EXPECT_EQ(now, first);
  }
}

// The lines of a FILES.BBS entry: its entry line, which starts with `name`, and the indented
// lines below it.
std::string EntryLines(const std::string& list, const std::string& name) {
  std::size_t start = list.find("\n" + name);
  start = start == std::string::npos ? 0 : start + 1;
  if (list.compare(start, name.size(), name) != 0) return "";
  std::size_t end = list.find('\n', start);
  while (end != std::string::npos && end + 1 < list.size() && list[end + 1] == ' ')
    end = list.find('\n', end + 1);
  return list.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// A description that starts below its entry line and is long enough to be re-flowed. The
// rewrite brings it up onto the entry line, unless the parse of that line would then take its
// first word for a field (a size and date, free-download flags, a download counter): then it
// stays below, and a second rewrite changes nothing. (One brought up loses in the second
// rewrite the blanks the join left in front of it.) Either way the next run reads every
// character of it back: the ftp index shows it whole; a list shows it whole, or the
// no-description text as for any description below its entry line, never a part of it.
TEST(FilesBbsRewrite, AReflowedDescriptionIsReadBackWhole) {
  const std::string rest =
      ", a long description line that goes past the width of the list and so must wrap";
  const struct {
    std::string name;
    std::string first;  // the description's first words
    bool stays_below;
  } cases[] = {
      {"A.ZIP", "/bulletin board tools", true},
      {"B.ZIP", "1234 01-01-90 dated text", true},
      {"C.ZIP", "[05] counted text", true},
      {"D.ZIP", "3D game for all", false},
      {"E.ZIP", "plain words here", false},
  };
  SmallBase base;
  base.Config("DLCOUNTER [00]\r\nFTPINDEXLIST AREA * INDEX.TXT\r\nFTPHEADER AREA * LINE.TPL\r\n"
              "FILELIST SHOWN.TXT ALL Shown\r\n  AREAHEADER LINE.TPL\r\nEND FILELIST\r\n");
  base.Write("LINE.TPL", "@FORMAT(@FILENAME @FILEDESC(31,79,0,,))");
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  std::string list;
  for (const auto& c : cases) {
    base.File("FILES/" + c.name, "abc", "2020-01-02");
    list += c.name + "\r\n" + std::string(15, ' ') + c.first + rest + "\r\n";
  }
  base.Write("FILES/FILES.BBS", list);
  std::string rewritten[3];
  for (std::string& text : rewritten) {
    const RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    text = base.Read("FILES/FILES.BBS");
  }
  const std::string index = Words(base.Read("FILES/INDEX.TXT"));
  const std::string shown = Words(base.Read("SHOWN.TXT"));
  for (const auto& c : cases) {
    const std::string entry = EntryLines(rewritten[1], c.name);
    EXPECT_EQ(EntryLines(rewritten[2], c.name), entry) << c.name;
    if (c.stays_below) {
      EXPECT_EQ(EntryLines(rewritten[0], c.name), entry) << c.name;
    }
    const std::string whole = c.name + " " + c.first + rest;
    EXPECT_EQ(Words(entry), whole);
    EXPECT_TRUE(Has(index, whole)) << whole << "\n" << index;
    const std::string listed = c.stays_below ? c.name + " <No Description available>" : whole;
    EXPECT_TRUE(Has(shown, listed)) << listed << "\n" << shown;
  }
}

// A DATELIST area whose BBSHEADER entry line writes size and date: the size and date the line
// gives stay (its date read through the entry line's picture), a line without them gets the
// file's own; a second run changes nothing.
TEST(FilesBbsRewrite, ADatelistAreaIsWrittenThroughItsEntryLine) {
  SmallBase base;
  base.Config("BBSHEADER AREA * HDR.TPL\r\nNOSORT AREA * BBS\r\n");
  base.Write("HDR.TPL", "Dated list\r\n"
                        "@FORMAT(@FILENAME @FILESIZE(#) @FILEDATE(MM-DD-YY) @FILEDESC(31,79,0,,))");
  base.Areas(SmallBase::Area("DATED", "FILES", "  TYPE DATELIST\r\n"));
  base.File("FILES/A.ZIP", "abc", "2020-01-02");
  base.File("FILES/B.ZIP", "hello", "2020-01-03");
  base.File("FILES/C.ZIP", "seven b", "2020-01-04");
  base.Write("FILES/FILES.BBS",
             "-- Dated files --\r\n"
             "B.ZIP 5 12-24-19 Second file\r\n"
             "   more text\r\n"
             "A.ZIP        3 01-02-20 First file\r\n"
             "C.ZIP        Without size and date\r\n");
  const std::string expected =
      "Dated list\x16\x05\r\n"
      "-- Dated files --\r\n"
      "B.ZIP        5 12-24-19 Second file\r\n"
      "                               more text\r\n"
      "A.ZIP        3 01-02-20 First file\r\n"
      "C.ZIP        7 01-04-20 Without size and date\r\n";
  for (int run = 1; run <= 2; ++run) {
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(base.Read("FILES/FILES.BBS"), expected) << "run " << run;
  }
}

TEST(FilesBbsRewrite, AreasThatAreNotWrittenKeepTheirList) {
  const struct {
    const char* what;
    std::string cfg;
    std::string area_extra;
  } cases[] = {
      {"NOWRITEFILEBBS", kHeaderCfg + "NOWRITEFILEBBS AREA UTIL\r\n", ""},
      {"CD area with WRITEBBSTYPECD", kHeaderCfg + "WRITEBBSTYPECD\r\n", "  TYPE CD\r\n"},
  };
  for (const auto& c : cases) {
    SmallBase base;
    base.Config(c.cfg);
    ThreeFiles(base);
    base.Areas(SmallBase::Area("UTIL", "FILES", c.area_extra));
    base.Write("FILES/FILES.B$$", "stale");
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    EXPECT_EQ(base.Read("FILES/FILES.BBS"), kList) << c.what;
    EXPECT_FALSE(base.Exists("FILES/FILES.B$$")) << c.what;
    EXPECT_TRUE(Has(base.Log(), "FILES\\FILES.BBS not updated")) << c.what;
  }
}

// A list of `entries` entries with `lines` description lines each, every line led by `word`
// (some tens of kilobytes: the descriptions go to the store file, not only to memory).
std::string LongList(const std::string& word, int entries, int lines) {
  std::string list;
  for (int e = 0; e < entries; ++e) {
    list += "F" + std::to_string(100 + e) + ".ZIP  " + word + " first line of entry " +
            std::to_string(e) + "\r\n";
    for (int l = 1; l < lines; ++l)
      list += "                   " + word + " continued, line " + std::to_string(l) +
              " of a long description\r\n";
  }
  return list;
}

// The areas share one description store: an area's list is what a run over that area alone
// writes, whether the area before it left more text in the store or less.
TEST(FilesBbsRewrite, AnAreasListDoesNotDependOnTheAreaBeforeIt) {
  const struct {
    const char* what;
    int first_entries;
  } cases[] = {{"a larger area before", 60}, {"a smaller area before", 2}};
  const std::string second = LongList("second", 40, 12);
  SmallBase alone;
  alone.Config(kHeaderCfg);
  alone.Write("HDR.TPL", "Header\r\n");
  alone.Areas(SmallBase::Area("TWO", "TWO"));
  alone.Write("TWO/FILES.BBS", second);
  ASSERT_EQ(alone.Run().exit_code, 0);
  const std::string expected = alone.Read("TWO/FILES.BBS");
  for (const auto& c : cases) {
    SmallBase base;
    base.Config(kHeaderCfg);
    base.Write("HDR.TPL", "Header\r\n");
    base.Areas(SmallBase::Area("ONE", "ONE") + SmallBase::Area("TWO", "TWO"));
    base.Write("ONE/FILES.BBS", LongList("first", c.first_entries, 15));
    base.Write("TWO/FILES.BBS", second);
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    EXPECT_EQ(base.Read("TWO/FILES.BBS"), expected) << c.what;
    EXPECT_FALSE(base.Exists("!TBN!.!!!")) << c.what;
  }
}

TEST(FilesBbsRewrite, EmptyAreaGetsAHeaderOnlyListWithHdrInEmptyBbs) {
  enum class Before { kEmptyList, kNoList, kUnreadable };
  const struct {
    const char* what;
    bool hdr_in_empty;
    Before before;
    bool debug;
    std::string expected;  // "-" when there is no list file afterwards
    std::string report;    // the "Can't open file" line, empty when none
  } cases[] = {
      {"existing list", true, Before::kEmptyList, false, "Empty tools\x16\x05\r\n", ""},
      {"no list before", true, Before::kNoList, false, "Empty tools\x16\x05\r\n", ""},
      {"without HDRINEMPTYBBS", false, Before::kNoList, false, "-", "Rc: 2"},
      {"debug mode writes nothing", true, Before::kNoList, true, "-", ""},
      // A list that could not be read is never replaced, not even by a header.
      {"unreadable list", true, Before::kUnreadable, false, "-", "Rc: 5"},
  };
  for (const auto& c : cases) {
    SmallBase base;
    base.Config(std::string("BBSHEADER AREA * HDR.TPL\r\n") +
                (c.hdr_in_empty ? "HDRINEMPTYBBS\r\n" : ""));
    base.Write("HDR.TPL", "Empty tools\r\n");
    base.Areas(SmallBase::Area("EMPTY", "FILES"));
    fs::create_directories(base.Path("FILES"));
    if (c.before == Before::kEmptyList) base.Write("FILES/FILES.BBS", "");
    if (c.before == Before::kUnreadable) fs::create_directories(base.Path("FILES/FILES.BBS"));
    RunResult r = base.Run(c.debug ? std::vector<std::string>{"-T"} : std::vector<std::string>{});
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    if (c.expected != "-") {
      EXPECT_EQ(base.Read("FILES/FILES.BBS"), c.expected) << c.what;
    } else if (c.before == Before::kUnreadable) {
      EXPECT_TRUE(fs::is_directory(base.Path("FILES/FILES.BBS"))) << c.what;
    } else {
      EXPECT_FALSE(base.Exists("FILES/FILES.BBS")) << c.what;
    }
    EXPECT_FALSE(base.Exists("FILES/FILES.B$$")) << c.what;
    const std::string line = "Can't open file (FILES\\FILES.BBS), " + c.report;
    EXPECT_EQ(Has(base.Log(), "Can't open file ("), !c.report.empty()) << c.what;
    if (!c.report.empty()) {
      EXPECT_TRUE(Has(base.Log(), line)) << c.what << base.Log();
    }
  }
}

TEST(FilesBbsRewrite, OldFilesAreErasedAndDebugModeOnlyLogs) {
  for (bool debug : {false, true}) {
    SmallBase base;
    base.Config("MOVEOLDFILE AREA UTIL 30\r\nNOSORT AREA * BBS\r\n");
    base.Areas(SmallBase::Area("UTIL", "FILES"));
    base.File("FILES/OLD.ZIP", "old bytes", "2001-02-03");
    base.File("FILES/NEW.ZIP", "new", "2099-01-01");  // in the future: never moves
    base.File("FILES/NULL.ZIP", "", "2001-02-03");    // size 0: never moves
    const std::string list =
        "OLD.ZIP      An old file\r\n"
        "                               second line\r\n"
        "NEW.ZIP      A new file\r\n"
        "NULL.ZIP     Empty\r\n";
    base.Write("FILES/FILES.BBS", list);
    RunResult r = base.Run(debug ? std::vector<std::string>{"-T"} : std::vector<std::string>{});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string log = base.Log();
    EXPECT_TRUE(Has(log, "Erasing OLD.ZIP  (03.02.2001, 9 Bytes)")) << log;
    EXPECT_TRUE(Has(log, "\xC3\xC4" "Desc An old file")) << log;
    EXPECT_TRUE(Has(log, "\xC3\xC4" "Area UTIL, ")) << log;
    EXPECT_TRUE(Has(log, "\xC0\xC4" "From FILES\\")) << log;
    EXPECT_FALSE(Has(log, "Erasing NEW.ZIP")) << log;
    EXPECT_FALSE(Has(log, "Erasing NULL.ZIP")) << log;
    const std::string kept = "NEW.ZIP      A new file\r\nNULL.ZIP     Empty\r\n";
    if (debug) {
      EXPECT_TRUE(base.Exists("FILES/OLD.ZIP"));
      EXPECT_EQ(base.Read("FILES/FILES.BBS"), list);
      EXPECT_EQ(base.Read("FILES/FILES.B$$"), kept);
    } else {
      EXPECT_FALSE(base.Exists("FILES/OLD.ZIP"));
      EXPECT_EQ(base.Read("FILES/FILES.BBS"), kept);
      EXPECT_FALSE(base.Exists("FILES/FILES.B$$"));
    }
  }
}

TEST(FilesBbsRewrite, AnErasedOwnerHandsItsWildcardLineOn) {
  SmallBase base;
  WildcardLineBase(base, "MOVEOLDFILE FILE A*.ZIP 30\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(base.Exists("FILES/A1.ZIP"));
  EXPECT_TRUE(Has(base.Log(), "Erasing A1.ZIP")) << base.Log();
  EXPECT_EQ(base.Read("FILES/FILES.BBS"), "*.ZIP        Every archive\r\n");
}

TEST(FilesBbsRewrite, AnEraseRemovesTheFileInTheEntrysOwnDirectory) {
  // The line names its file in a folder of its own: the erase looks there (the entry's
  // directory), never at the area's download directory, where a file of that name also lies.
  SmallBase base;
  base.Config("MOVEOLDFILE AREA UTIL 30\r\n");
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  base.File("FILES/OLD.ZIP", "other", "2001-01-01");
  base.File("FILES/SUB/OLD.ZIP", "old", "2001-01-01");
  base.Write("FILES/FILES.BBS", "SUB\\OLD.ZIP Old in a sub folder\r\nOLD.ZIP      Old here\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(base.Exists("FILES/SUB/OLD.ZIP"));
  EXPECT_FALSE(base.Exists("FILES/OLD.ZIP"));
}

TEST(FilesBbsRewrite, ASymbolicLinkAndALowerCaseListAreRewrittenWhereTheyAre) {
  {
    SmallBase base;
    base.Config("");
    base.Areas(SmallBase::Area("UTIL", "FILES"));
    base.File("FILES/A.ZIP", "abc", "2020-01-02");
    base.Write("LISTS/UTIL.BBS", "A.ZIP Linked list\r\n");
    fs::permissions(base.Path("LISTS/UTIL.BBS"), fs::perms(0640));
    fs::create_symlink("../LISTS/UTIL.BBS", base.Path("FILES/FILES.BBS"));
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(fs::is_symlink(base.Path("FILES/FILES.BBS")));
    EXPECT_EQ(base.Read("LISTS/UTIL.BBS"), "A.ZIP        Linked list\r\n");
    EXPECT_EQ(fs::status(base.Path("LISTS/UTIL.BBS")).permissions() & fs::perms::all,
              fs::perms(0640));
  }
  {
    SmallBase base;
    base.Config("");
    base.Areas(SmallBase::Area("UTIL", "FILES"));
    base.File("FILES/A.ZIP", "abc", "2020-01-02");
    base.Write("FILES/files.bbs", "A.ZIP Lower case list\r\n");
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(base.Read("FILES/files.bbs"), "A.ZIP        Lower case list\r\n");
    EXPECT_FALSE(base.Exists("FILES/FILES.BBS"));
    EXPECT_FALSE(base.Exists("FILES/FILES.B$$"));
  }
}

TEST(FilesBbsRewrite, AFailedWriteLeavesTheOldListWhole) {
  SmallBase base;
  base.Config("BBSHEADER AREA * HDR.TPL\r\n");
  base.Write("HDR.TPL", std::string(3500, 'H') + "\r\n");
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  std::string list;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "F" + std::to_string(i) + ".ZIP";
    base.File("FILES/" + name, "x", "2020-01-02");
    list += name + std::string(13 - name.size(), ' ') + "A description of forty characters....\r\n";
  }
  base.Write("FILES/FILES.BBS", list);
  // Under a file-size limit (ulimit -f) files beyond 4096 bytes cannot be written: the write
  // fails as on a full disk. The program gets the signal's default handling from here, so it
  // is its own doing that the signal does not end it.
  std::signal(SIGXFSZ, SIG_DFL);
  RunResult r = RunWithFileSizeLimit(4096, [&] { return base.Run(); });
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 54) << r.out << r.err;
  EXPECT_EQ(base.Read("FILES/FILES.BBS"), list);
  for (const auto& entry : fs::directory_iterator(base.Path("FILES"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "FILES.BBS" || name.ends_with(".ZIP")) << name;  // no temporary left
  }
  const std::string log = base.Log();
  const std::size_t error = log.find(" TBN3 Error writing FILES\\FILES.B$$, Rc: ");
  ASSERT_NE(error, std::string::npos) << log;
  EXPECT_EQ(log.substr(log.rfind('\n', error) + 1, 2), "! ") << log;
  EXPECT_TRUE(log.ends_with(" TBN3 End (Exitcode 54)\r\n\r\n")) << log;
}

}  // namespace

namespace {

TEST(FilesBbsRewrite, NoProcessLeavesAnAreaUntouched) {
  SmallBase base;
  base.Config(kHeaderCfg + "NOPROCESS AREA UTIL\r\n");
  ThreeFiles(base);
  base.Areas(SmallBase::Area("UTIL", "FILES") + SmallBase::Area("OTHER", "MORE"));
  base.File("MORE/X.ZIP", "x", "2020-01-02");
  base.Write("MORE/FILES.BBS", "X.ZIP Other area\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(base.Read("FILES/FILES.BBS"), kList);
  EXPECT_EQ(base.Read("MORE/FILES.BBS"), "Tools of the week\x16\x05\r\nX.ZIP        Other area\r\n");
  const std::string log = base.Log();
  EXPECT_TRUE(Has(log, "No process FILES\\FILES.BBS")) << log;
  EXPECT_TRUE(Has(log, "\xC0\xC4" "Area UTIL, ")) << log;
  EXPECT_FALSE(Has(log, "Processing area UTIL")) << log;
}

}  // namespace

namespace {

// The program's directory in the form the programs write it: upper case, '\' separators.
std::string DosHome(const SmallBase& base) {
  std::string dir = base.inst().dir().string() + "/";
  for (char& c : dir) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return dir;
}

// The log lines of the class that hold the text.
int LogLines(const std::string& log, char log_class, const std::string& text) {
  int n = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
    const std::size_t line = log.rfind('\n', at);
    if (log[line == std::string::npos ? 0 : line + 1] == log_class) ++n;
  }
  return n;
}

// A line that names its file below a download directory given relative to the program's
// directory: the line the rewrite writes names the file from the program's directory, and the
// next run reads the same file from it. (The line once grew by the download directory on every
// run and named no file from the second run on.)
TEST(FilesBbsRewrite, APathEntryNamesTheSameFileOnEveryRun) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string path;  // the path written behind the program's directory
  } cases[] = {
      {"rewritten", {}, "FILES\\TB\\sub/inner.zip    Inner file\r\n"},
      {"imported with -I", {"-I"}, "FILES\\TB\\SUB\\inner.zip    Inner file\r\n"},
  };
  for (const auto& c : cases) {
    SmallBase base;
    base.Config("REMOVEOFFLINE AREA *\r\n");
    base.Areas(SmallBase::Area("TB", "FILES\\TB"));
    base.File("FILES/TB/sub/inner.zip", "inner", "2020-01-02");
    base.Write("FILES/TB/FILES.BBS", "sub/inner.zip  Inner file\r\n");
    for (int run = 1; run <= 2; ++run) {
      RunResult r = base.Run(c.args);
      ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
      EXPECT_EQ(base.Read("FILES/TB/FILES.BBS"), DosHome(base) + c.path) << c.what << ", run " << run;
    }
    EXPECT_FALSE(Has(base.Log(), "Remove offline file")) << c.what << base.Log();
  }
}

// Lines Tabulon writes for files it found (an import, an orphan) name them as they are spelled
// on disk.
TEST(FilesBbsRewrite, NamesTabulonWritesAreSpelledAsOnDisk) {
  SmallBase base;
  base.Config("AUTOADDFILES AREA * *.*\r\n");
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  base.File("FILES/2all.zip", "abc", "2020-01-02");
  base.File("FILES/Tool.Zip", "tool", "2020-01-03");
  base.Write("FILES/FILES.BBS", "2ALL.ZIP  All in one\r\n");
  const std::string expected =
      "2all.zip     All in one\r\n"
      "Tool.Zip     <No Description available>\r\n";
  for (int run = 1; run <= 2; ++run) {
    RunResult r = base.Run({"-I"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(base.Read("FILES/FILES.BBS"), expected) << "run " << run;
  }
}

// An orphan whose line would read back as a comment ('-' first) or as another name (FFh first
// becomes a blank) is not added, so the list does not grow by it on every run; it is logged
// once per run.
TEST(FilesBbsRewrite, AnOrphanWhoseLineWouldNotReadBackIsLeftAlone) {
  SmallBase base;
  base.Config("AUTOADDFILES AREA * *.*\r\n");
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  base.File("FILES/-x.zip", "dash", "2020-01-02");
  base.File("FILES/\xFFy.zip", "ff", "2020-01-02");
  base.File("FILES/ok.zip", "ok", "2020-01-02");
  base.Write("FILES/FILES.BBS", "");
  for (int run = 1; run <= 2; ++run) {
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(base.Read("FILES/FILES.BBS"), "ok.zip       <No Description available>\r\n")
        << "run " << run;
    const std::string log = base.Log();
    for (const std::string name : {"-X.ZIP", "\xFFY.ZIP"})
      EXPECT_EQ(LogLines(log, '*', "Orphan file " + name + " not added to Area UTIL"), run) << log;
  }
}

// The BBS appends an upload to FILES.BBS while the area is processed (here from the archiver
// the orphan's import runs, after the list was read): the list is not replaced, the log says
// so, and the next run takes the upload.
TEST(FilesBbsRewrite, AnUploadAddedDuringTheRunIsKeptForTheNextRun) {
  SmallBase base;
  base.Config("AUTOADDFILES AREA * *.*\r\n"
              "ARCHIVER NEW\r\n  IDENT 0,4E4557\r\n  EXTENSION ZIP\r\n"
              "  EXTRACT sh BBS.SH %A %F\r\nEND ARCHIVER\r\n");
  base.Write("BBS.SH",
             "[ -e UPLOADED ] || { printf 'NEWUP.ZIP    Uploaded by Bob\\r\\n' >> FILES/FILES.BBS;"
             " : > UPLOADED; }\n");
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  base.File("FILES/A.ZIP", "abc", "2020-01-02");
  base.File("FILES/NEW.ZIP", "NEW archive", "2020-01-02");
  base.Write("FILES/FILES.BBS", "A.ZIP  Listed\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  ASSERT_TRUE(base.Exists("UPLOADED")) << base.Log();
  EXPECT_EQ(base.Read("FILES/FILES.BBS"), "A.ZIP  Listed\r\nNEWUP.ZIP    Uploaded by Bob\r\n");
  EXPECT_FALSE(base.Exists("FILES/FILES.B$$"));
  EXPECT_EQ(LogLines(base.Log(), '!',
                     "FILES\\FILES.BBS changed while it was rewritten, left as it is for the next "
                     "run"),
            1)
      << base.Log();
  r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(base.Read("FILES/FILES.BBS"),
            "A.ZIP        Listed\r\n"
            "NEW.ZIP      <No Description available>\r\n"
            "NEWUP.ZIP    Uploaded by Bob\r\n");
}

}  // namespace
