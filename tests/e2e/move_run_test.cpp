// Moves of old files by MOVEOLDFILE during the FILES.BBS rewrite, run by the real tabulon:
// the line going with the file, ADDMOVEPATH, the sub-path, debug mode, and the moves that must
// not happen.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "e2e/rewrite_test_util.h"

namespace {

namespace fs = std::filesystem;

const std::string kOldLine = "OLD.ZIP      An old file\r\n";
const std::string kNewLine = "NEW.ZIP      A new file\r\n";

// The text with @HOME@ replaced by the installation folder in the form lists name it.
std::string ReplacedHome(std::string text, const SmallBase& base) {
  std::string home = base.inst().dir().string() + "/";
  for (char& c : home) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::size_t at = text.find("@HOME@");
  if (at != std::string::npos) text.replace(at, 6, home);
  return text;
}

void OldAndNew(const SmallBase& base, const std::string& dir) {
  base.File(dir + "/OLD.ZIP", "old bytes", "2001-02-03");
  base.File(dir + "/NEW.ZIP", "new", "2099-01-01");
  base.Write(dir + "/FILES.BBS", kNewLine + kOldLine);
}

TEST(MoveRun, TheLineGoesWithTheFileOrStaysWithItsNewPath) {
  const struct {
    const char* what;
    std::string rule;
    std::string download;
    std::string target;   // where the file lands
    std::string here;     // FILES.BBS of the area afterwards
    std::string there;    // the target's FILES.BBS, "-" when none
  } cases[] = {
      {"line moves along", "MOVEOLDFILE AREA UTIL 30 OLD\\\r\n", "FILES", "OLD/OLD.ZIP",
       kNewLine, kOldLine},
      {"sub-path of the download directory", "MOVEOLDFILE AREA UTIL 30 OLD\\\r\n", "FILES/UTIL",
       "OLD/UTIL/OLD.ZIP", kNewLine, kOldLine},
      // A relative target is written from the program's directory (@HOME@), since a relative
      // path in FILES.BBS is read below the download directory.
      {"ADDMOVEPATH keeps the line here", "MOVEOLDFILE AREA UTIL 30 OLD\\ ADDMOVEPATH\r\n",
       "FILES", "OLD/OLD.ZIP", kNewLine + "@HOME@OLD\\OLD.ZIP      An old file\r\n", "-"},
  };
  for (const auto& c : cases) {
    SmallBase base;
    base.Config(c.rule + "NOSORT AREA * BBS\r\n");
    base.Areas(SmallBase::Area("UTIL", c.download));
    OldAndNew(base, c.download);
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    EXPECT_FALSE(base.Exists(c.download + "/OLD.ZIP")) << c.what;
    EXPECT_EQ(base.Read(c.target), "old bytes") << c.what;
    const std::string here = ReplacedHome(c.here, base);
    EXPECT_EQ(base.Read(c.download + "/FILES.BBS"), here) << c.what;
    const std::string there_list = fs::path(c.target).parent_path().string() + "/FILES.BBS";
    if (c.there == "-") {
      EXPECT_FALSE(base.Exists(there_list)) << c.what;
    } else {
      EXPECT_EQ(base.Read(there_list), c.there) << c.what;
    }
    const std::string log = base.Log();
    EXPECT_TRUE(Has(log, "Moving OLD.ZIP  (03.02.2001, 9 Bytes)")) << c.what << log;
    EXPECT_TRUE(Has(log, "\xC3\xC4" "Desc An old file")) << c.what << log;
    // A second run finds the file where its line says and changes nothing.
    r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    EXPECT_EQ(base.Read(c.download + "/FILES.BBS"), here) << c.what << " (second run)";
    EXPECT_EQ(base.Read(c.target), "old bytes") << c.what << " (second run)";
    const std::string second = base.Log().substr(log.size());
    EXPECT_FALSE(Has(second, "Error while moving") || Has(second, "Can't find")) << c.what << second;
  }
}

TEST(MoveRun, DebugModeCopiesAndWritesOnlyTheBakFiles) {
  SmallBase base;
  base.Config("MOVEOLDFILE AREA UTIL 30 OLD\\\r\nNOSORT AREA * BBS\r\n");
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  OldAndNew(base, "FILES");
  base.Write("OLD/FILES.BBS", "KEPT.ZIP     Already there\r\n");
  RunResult r = base.Run({"-T"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(base.Read("FILES/OLD.ZIP"), "old bytes");
  EXPECT_EQ(base.Read("OLD/OLD.ZIP"), "old bytes");
  EXPECT_EQ(base.Read("FILES/FILES.BBS"), kNewLine + kOldLine);
  EXPECT_EQ(base.Read("FILES/FILES.B$$"), kNewLine);
  EXPECT_EQ(base.Read("OLD/FILES.BBS"), "KEPT.ZIP     Already there\r\n");
  EXPECT_EQ(base.Read("OLD/FILES.B$$"), kOldLine);
}

TEST(MoveRun, AMoveThatWouldDestroyOrLoseKeepsFileAndLine) {
  const struct {
    const char* what;
    std::string rule;
    std::string download;
    bool target_exists;
    bool target_list_is_dir;
    std::string reason;
  } cases[] = {
      {"target and source are one file", "MOVEOLDFILE AREA UTIL 30 X\\\r\n", "X/UTIL", false,
       false, "= "},
      {"the target exists", "MOVEOLDFILE AREA UTIL 30 OLD\\\r\n", "FILES", true, false, "= "},
      {"the target list cannot be opened", "MOVEOLDFILE AREA UTIL 30 OLD\\\r\n", "FILES", false,
       true, "Error: can't write filedescription to OLD\\"},
  };
  for (const auto& c : cases) {
    SmallBase base;
    base.Config(c.rule + "NOSORT AREA * BBS\r\n");
    base.Areas(SmallBase::Area("UTIL", c.download));
    OldAndNew(base, c.download);
    if (c.target_exists) base.Write("OLD/OLD.ZIP", "another file");
    if (c.target_list_is_dir) fs::create_directories(base.Path("OLD/FILES.BBS"));
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    EXPECT_EQ(base.Read(c.download + "/OLD.ZIP"), "old bytes") << c.what;
    EXPECT_EQ(base.Read(c.download + "/FILES.BBS"), kNewLine + kOldLine) << c.what;
    if (c.target_exists) {
      EXPECT_EQ(base.Read("OLD/OLD.ZIP"), "another file") << c.what;
    }
    if (c.target_list_is_dir) {
      EXPECT_FALSE(base.Exists("OLD/OLD.ZIP")) << c.what;
    }
    EXPECT_TRUE(Has(base.Log(), c.reason)) << c.what << base.Log();
  }
}

TEST(MoveRun, TheTargetListGetsALineBreakBeforeTheEntry) {
  SmallBase base;
  base.Config("MOVEOLDFILE AREA UTIL 30 OLD\\\r\n");
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  OldAndNew(base, "FILES");
  base.Write("OLD/FILES.BBS", "LAST.ZIP     No line break");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(base.Read("OLD/FILES.BBS"), "LAST.ZIP     No line break\r\n" + kOldLine);
}

// The target directory is an area rewritten before: its new FILES.BBS may still be on its
// way to the disk when the move appends the entry. The entry lands in the new list.
TEST(MoveRun, AnEntryMovedIntoAListJustRewrittenIsKept) {
  SmallBase base;
  base.Config("MOVEOLDFILE AREA UTIL 30 OLD\\\r\nNOSORT AREA * BBS\r\n");
  base.Areas(SmallBase::Area("ARC", "OLD") + SmallBase::Area("UTIL", "FILES"));
  const std::string arc_line = "ARC.ZIP      An archived file\r\n";
  base.File("OLD/ARC.ZIP", "archived", "2099-01-01");
  base.Write("OLD/FILES.BBS", arc_line);
  OldAndNew(base, "FILES");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(base.Read("OLD/OLD.ZIP"), "old bytes");
  EXPECT_EQ(base.Read("FILES/FILES.BBS"), kNewLine);
  EXPECT_EQ(base.Read("OLD/FILES.BBS"), arc_line + kOldLine) << base.Log();
}

TEST(MoveRun, AWildcardLineStaysWhenItsFirstFileMoves) {
  SmallBase base;
  WildcardLineBase(base, "MOVEOLDFILE FILE A*.ZIP 30 OLD\\\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(base.Read("OLD/A1.ZIP"), "one");
  EXPECT_EQ(base.Read("FILES/FILES.BBS"), "*.ZIP        Every archive\r\n");
  EXPECT_EQ(base.Read("OLD/FILES.BBS"), "*.ZIP        Every archive\r\n");
}

}  // namespace

namespace {

// A run stopped after it moved a file but before it rewrote the area's own list (its entry in
// the target's list or not yet): the next run finds the line of a file that is gone while the
// file stands at its target, finishes the move and leaves the lists as one whole run does.
TEST(MoveRun, AMoveStoppedBeforeTheListWasRewrittenIsFinishedByTheNextRun) {
  const struct {
    const char* what;
    std::string rule;
    bool entry_reached_target;  // the stopped run wrote the entry into the target's list
  } cases[] = {
      {"line moves along", "MOVEOLDFILE AREA UTIL 30 OLD\\\r\n", true},
      {"the entry not yet in the target's list", "MOVEOLDFILE AREA UTIL 30 OLD\\\r\n", false},
      {"ADDMOVEPATH", "MOVEOLDFILE AREA UTIL 30 OLD\\ ADDMOVEPATH\r\n", true},
  };
  for (const auto& c : cases) {
    SmallBase base;
    base.Config(c.rule + "NOSORT AREA * BBS\r\n");
    base.Areas(SmallBase::Area("UTIL", "FILES"));
    OldAndNew(base, "FILES");
    ASSERT_EQ(base.Run().exit_code, 0) << c.what;
    const std::string here = base.Read("FILES/FILES.BBS");
    const std::string all = base.Read("ALL.TXT");
    const bool has_target_list = base.Exists("OLD/FILES.BBS");
    const std::string there = has_target_list ? base.Read("OLD/FILES.BBS") : "";
    // The state the stopped run leaves: the file moved, the area's list still the old one.
    base.Write("FILES/FILES.BBS", kNewLine + kOldLine);
    if (!c.entry_reached_target) std::filesystem::remove(base.Path("OLD/FILES.BBS"));
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    EXPECT_EQ(base.Read("FILES/FILES.BBS"), here) << c.what;
    EXPECT_EQ(base.Read("ALL.TXT"), all) << c.what;
    EXPECT_EQ(base.Exists("OLD/FILES.BBS"), has_target_list) << c.what;
    if (has_target_list) {
      EXPECT_EQ(base.Read("OLD/FILES.BBS"), there) << c.what;  // the entry once
    }
    EXPECT_EQ(base.Read("OLD/OLD.ZIP"), "old bytes") << c.what;
    EXPECT_FALSE(base.Exists("FILES/OLD.ZIP")) << c.what;
  }
}

}  // namespace
