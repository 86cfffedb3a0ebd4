/*
 * Writes small area files into a temporary directory, reads them with ReadAreaFile and checks the
 * linked lists of divisions and areas, the log and the halt codes. A fixture test sets its
 * switches in the shared TestSettings, writes the file, names it with UseAreaFile and then reads
 * it into the fixture's AreaFileState. Tags and DivisionTags turn the lists into vectors that can
 * be compared in one step. Tests that read several files in a loop assign a new AreaFileState
 * before each read. The rule for relative directories is also tested by itself, through
 * ApplyAreaHomeDir.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/area_file.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "support/fresh_context.h"
#include "test_util.h"

namespace {

class AreaFileTest : public ::testing::Test {
 protected:
  // Names the area file as MAXAREAFILE does.
  void UseAreaFile(const std::string& name) {
    // Path and directory are set together because the reader needs both: the first to open the
    // file, the second as the base of relative names when use_bbs_home_dir is on.
    TestSettings().area_file_path = dir_.str() + "/" + name;
    TestSettings().area_file_dir = dir_.str();
  }
  // The reader reports a fatal error by throwing RunHalt. Its code is returned here, and 0 stands
  // for a read that ended without a halt, so a missing error shows up as a plain mismatch.
  int ReadExpectingError() {
    try {
      ReadAreaFile(TestSettings(), areas_);
    } catch (const RunHalt& h) {
      return h.code;
    }
    return 0;
  }
  // A null division gives an empty vector, so a division that was not made fails the comparison
  // instead of crashing the test.
  static std::vector<std::string> Tags(const DivisionRec* d) {
    std::vector<std::string> tags;
    for (const AreaRec* a = d ? d->areas : nullptr; a; a = a->next) tags.push_back(a->tag);
    return tags;
  }
  // Nested divisions stand in the same flat list as their parents, so following next reaches them
  // too. The default division is kept apart and does not appear here.
  std::vector<std::string> DivisionTags() const {
    std::vector<std::string> tags;
    for (const DivisionRec* d = areas_.division_list; d; d = d->next) tags.push_back(d->tag);
    return tags;
  }
  TempDir dir_;
  AreaFileState areas_;
};

TEST_F(AreaFileTest, NestedDivisionsAreasAndTheDefaultDivision) {
  TestSettings().use_file_division = true;
  // FILEDIVISIONEND closes the innermost open division: after Games ends, Utils belongs to TOP
  // again. Loose and Tail stand outside every division and go to the default one.
  WriteHere("AREAS.BBS",
            "AREA Loose\n DOWNLOAD /srv/loose\nEND AREA\n"
            "FILEDIVISIONBEGIN Top S10 Menu Top level\n"
            "  FILEDIVISIONBEGIN Games S20/X Menu-Games Fun and Games\n"
            "    FILEAREA Doom\n"
            "      ACS S30/AB\n"
            "      DOWNLOAD /srv/doom ; comment\n"
            "      FILELIST /srv/lists/doom.bbs\n"
            "      DESC Shareware 100% free; cut above\n"
            "      TYPE cd slow bogus\n"
            "    END FILEAREA\n"
            "  FILEDIVISIONEND\n"
            "  AREA Utils\n   DOWNLOAD /srv/utils\n  END AREA\n"
            "FILEDIVISIONEND\n"
            "FILEDIVISIONBEGIN games S99 x Again\n"
            "  AREA More\n DOWNLOAD /srv/more\n  END AREA\n"
            "FILEDIVISIONEND\n"
            "AREA Tail\n DOWNLOAD /srv/tail\nEND AREA\n");
  UseAreaFile("AREAS.BBS");
  ReadAreaFile(TestSettings(), areas_);
  auto& af = areas_;
  EXPECT_EQ(DivisionTags(), (std::vector<std::string>{"TOP", "TOP.GAMES", "GAMES"}));
  // The list is in file order, so the entry after TOP is TOP.GAMES, not the later top-level GAMES.
  const DivisionRec* games = af.division_list->next;
  EXPECT_EQ(games->access, "S20");
  EXPECT_EQ(games->second_access, "X");
  EXPECT_EQ(games->title, "Fun and Games");
  EXPECT_EQ(games->depth, 2);
  EXPECT_EQ(Tags(af.division_list), (std::vector<std::string>{"UTILS"}));
  const AreaRec* doom = games->areas;
  ASSERT_NE(doom, nullptr);
  EXPECT_EQ(doom->tag, "DOOM");
  EXPECT_EQ(doom->access, "S30");
  EXPECT_EQ(doom->second_access, "AB");
  // The comment after the semicolon is cut, the path is upper-cased and a closing backslash is
  // added. FILELIST names a file and gets no backslash.
  EXPECT_EQ(doom->download_dir, "/SRV/DOOM\\");
  EXPECT_EQ(doom->list_file, "/SRV/LISTS/DOOM.BBS");
  // A percent sign ends the text just as a semicolon does, and here it comes first. The
  // description keeps its case, unlike tags and paths.
  EXPECT_EQ(doom->description, "Shareware 100");
  // The unknown word bogus is passed over without an error, and the empty log checked below shows
  // it is not reported either.
  EXPECT_EQ(doom->type, kAreaTypeCd | kAreaTypeSlow);
  EXPECT_EQ(Tags(af.default_division), (std::vector<std::string>{"LOOSE", "TAIL"}));
  EXPECT_EQ(af.area_count, 5u);
  // The width is that of the longest full name, division tag, dot and area tag: TOP.GAMES.DOOM has
  // 14 characters, against 10 for GAMES.MORE.
  EXPECT_EQ(af.area_name_width, std::string("TOP.GAMES.DOOM").size());
  // "games" at the top level is a division of its own (TOP.GAMES is another tag); a second
  // GAMES would be logged as a duplicate.
  EXPECT_TRUE(CapturedLog().empty());
}

// Tags are compared without regard to case. The second header overwrites the title of the existing
// record, and its areas are added behind those already there, so A is not lost.
TEST_F(AreaFileTest, DuplicateDivisionReusesTheRecord) {
  TestSettings().use_file_division = true;
  WriteHere("A.BBS",
            "FILEDIVISIONBEGIN Games S1 x One\nAREA A\nDOWNLOAD /a\nEND AREA\nFILEDIVISIONEND\n"
            "FILEDIVISIONBEGIN GAMES S2 x Two\nAREA B\nDOWNLOAD /b\nEND AREA\nFILEDIVISIONEND\n");
  UseAreaFile("A.BBS");
  ReadAreaFile(TestSettings(), areas_);
  EXPECT_EQ(DivisionTags(), (std::vector<std::string>{"GAMES"}));
  EXPECT_EQ(Tags(areas_.division_list), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(areas_.division_list->title, "Two");
  EXPECT_EQ(CapturedLogUnspaced(), (std::vector<std::string>{":Duplicate group: GAMES"}));
}

TEST_F(AreaFileTest, DivisionLinesAreIgnoredWithoutUseFileDivision) {
  WriteHere("A.BBS", "FILEDIVISIONBEGIN Top S1 x T\nAREA A\nDOWNLOAD /a\nEND AREA\nFILEDIVISIONEND\n");
  UseAreaFile("A.BBS");
  ReadAreaFile(TestSettings(), areas_);
  EXPECT_EQ(areas_.division_list, nullptr);
  // The area between the ignored division lines is still read and falls to the default division.
  EXPECT_EQ(Tags(areas_.default_division), (std::vector<std::string>{"A"}));
}

TEST_F(AreaFileTest, SortedInDottedOrderWithEqualKeysInFileOrder) {
  TestSettings().use_file_division = true;
  // With 3 both the divisions and the areas come out sorted.
  TestSettings().sort_area_file_mode = 3;
  std::string text;
  for (const char* d : {"B", "10", "9", "A"})
    text += std::string("FILEDIVISIONBEGIN ") + d + " S1 x\nFILEDIVISIONEND\n";
  for (const char* a : {"10", "1.2.1", "9", "A", "1.2", "x", "X"})
    text += std::string("AREA ") + a + "\nDOWNLOAD /d\nDESC " + a + "\nEND AREA\n";
  WriteHere("A.BBS", text);
  UseAreaFile("A.BBS");
  ReadAreaFile(TestSettings(), areas_);
  // Parts made of digits compare as numbers and come before letters, so 9 precedes 10, where a
  // plain string comparison would reverse them. Among the areas, 1.2 precedes its own extension
  // 1.2.1.
  EXPECT_EQ(DivisionTags(), (std::vector<std::string>{"9", "10", "A", "B"}));
  EXPECT_EQ(Tags(areas_.default_division),
            (std::vector<std::string>{"1.2", "1.2.1", "9", "10", "A", "X", "X"}));
  const AreaRec* x = areas_.default_division->areas;
  while (x->tag != "X") x = x->next;
  // The tags x and X are both stored as X, so only the descriptions tell the two areas apart.
  // Neither is at the head of the list, hence they keep their file order.
  EXPECT_EQ(x->description, "x");
  EXPECT_EQ(x->next->description, "X");
}

TEST_F(AreaFileTest, EqualKeysGoInFrontOfTheFirstOnlyAtTheHead) {
  // A new area goes in front of the first area when its tag is lower than or equal to the
  // first one's, else behind the last area lower than or equal to it.
  struct Case {
    std::vector<std::string> areas;  // tag:description, in file order
    std::vector<std::string> order;  // descriptions, in list order
  };
  // 5 and 05 are equal as numbers, so the second area goes in front. In the third row A holds the
  // head, so B:second goes behind B:first. In the last row A:first takes the head from B, then
  // A:second, equal to the new head, goes in front of it.
  const Case cases[] = {
      {{"5:first", "05:second"}, {"second", "first"}},
      {{"ONE:first", "ONE:second", "ONE:third"}, {"third", "second", "first"}},
      {{"A:a", "B:first", "B:second"}, {"a", "first", "second"}},
      {{"B:b", "A:first", "A:second"}, {"second", "first", "b"}},
  };
  for (const Case& c : cases) {
    // A new state per row keeps the areas of the row before out of the list being compared.
    areas_ = AreaFileState{};
    TestSettings().sort_area_file_mode = 1;
    std::string text;
    for (const std::string& a : c.areas)
      text += "AREA " + a.substr(0, a.find(':')) + "\nDOWNLOAD /d\nDESC " +
              a.substr(a.find(':') + 1) + "\nEND AREA\n";
    WriteHere("A.BBS", text);
    UseAreaFile("A.BBS");
    ReadAreaFile(TestSettings(), areas_);
    std::vector<std::string> order;
    for (const AreaRec* a = areas_.default_division->areas; a; a = a->next)
      order.push_back(a->description);
    EXPECT_EQ(order, c.order) << text;
  }
}

TEST_F(AreaFileTest, IncludeAndEnd) {
  // A bare END stops the reading of this file, so the area after it must not appear.
  WriteHere("A.BBS", "AREA One\nDOWNLOAD /one\nEND AREA\nINCLUDE sub.bbs\nAREA Three\nDOWNLOAD /3\n"
                     "END AREA\nEND\nAREA Never\nDOWNLOAD /n\n");
  // END in an included file ends that file only: NotRead is skipped and the reader goes on with
  // Three in the including file.
  WriteHere("SUB.BBS", "AREA Two\nDOWNLOAD /two\nEND AREA\nEND\nAREA NotRead\nDOWNLOAD /x\n");
  UseAreaFile("A.BBS");
  ReadAreaFile(TestSettings(), areas_);
  EXPECT_EQ(Tags(areas_.default_division),
            (std::vector<std::string>{"ONE", "TWO", "THREE"}));
  EXPECT_EQ(::Run().current_line_no, 0);
}

// Inside an open area an AREA line does not begin a new one, so the second DOWNLOAD replaces the
// first. The end of the file closes the area without an error, unlike an open division, which
// halts with 250.
TEST_F(AreaFileTest, AreaWithoutEndTakesInTheFollowingAreaLines) {
  WriteHere("A.BBS", "AREA One\nDOWNLOAD /one\nAREA Two\nDOWNLOAD /two\n");
  UseAreaFile("A.BBS");
  ReadAreaFile(TestSettings(), areas_);
  ASSERT_EQ(Tags(areas_.default_division), (std::vector<std::string>{"ONE"}));
  EXPECT_EQ(areas_.default_division->areas->download_dir, "/TWO\\");
}

// DOWNLOAD without a name counts as no DOWNLOAD at all. Skipped areas are left out of area_count
// as well as of the list.
TEST_F(AreaFileTest, AreaWithoutDownloadIsLoggedAndSkipped) {
  WriteHere("A.BBS", "AREA None\nDESC x\nEND AREA\nAREA Empty\nDOWNLOAD\nEND AREA\n"
                     "AREA Good\nDOWNLOAD /g\nEND AREA\n");
  UseAreaFile("A.BBS");
  ReadAreaFile(TestSettings(), areas_);
  EXPECT_EQ(Tags(areas_.default_division), (std::vector<std::string>{"GOOD"}));
  EXPECT_EQ(areas_.area_count, 1u);
  EXPECT_EQ(CapturedLogUnspaced(), (std::vector<std::string>{"*Area NONE has no DOWNLOAD directory, skipped",
                                                             "*Area EMPTY has no DOWNLOAD directory, skipped"}));
}

TEST_F(AreaFileTest, ErrorCodes) {
  TestSettings().use_file_division = true;
  // A FILEDIVISIONEND with nothing open gives 248, also when it is one too many. END is accepted
  // only alone and outside an area: with another word, or inside an open area, it gives 249. A
  // division still open at the end of the file gives 250.
  const std::vector<std::pair<std::string, int>> cases = {
      {"FILEDIVISIONEND\n", 248},
      {"FILEDIVISIONBEGIN A S1 x\nFILEDIVISIONEND\nFILEDIVISIONEND\n", 248},
      {"BOGUS word\n", 249},
      {"END now\n", 249},
      {"AREA A\nEND\n", 249},
      {"AREA A\nEND DIVISION\n", 249},
      {"FILEDIVISIONBEGIN A S1 x\nAREA B\nDOWNLOAD /b\nEND AREA\n", 250},
      {"INCLUDE MISSING.BBS\n", 252},
      {"INCLUDE A.BBS\n", 252},  // includes itself: refused at the include-depth limit
      {"", 252},
  };
  for (const auto& [text, code] : cases) {
    areas_ = AreaFileState{};
    WriteHere("A.BBS", text);
    UseAreaFile("A.BBS");
    EXPECT_EQ(ReadExpectingError(), code) << text;
  }
}

// The directory is joined with exactly one backslash, whether or not the value begins with one. A
// value with a drive letter, or any value while the switch is off, comes back unchanged.
TEST(AreaHomeDir, DirectoryRule) {
  struct Case {
    const char* value;
    bool use;
    const char* dir;
    const char* result;
  } cases[] = {
      {"FILES\\UPLOAD\\", true, "C:\\BBS", "C:\\BBS\\FILES\\UPLOAD\\"},
      {"\\FILES\\", true, "C:\\BBS", "C:\\BBS\\FILES\\"},
      {"D:\\X\\", true, "C:\\BBS", "D:\\X\\"},
      {"FILES\\UPLOAD\\", false, "C:\\BBS", "FILES\\UPLOAD\\"},
      {"FILES\\UPLOAD\\", true, "", "FILES\\UPLOAD\\"},  // no directory: stays relative
  };
  for (const Case& c : cases)
    EXPECT_EQ(ApplyAreaHomeDir(c.value, c.use, c.dir), c.result) << c.value;
}

TEST_F(AreaFileTest, HomeDirAppliesToDownloadAndFileList) {
  TestSettings().use_bbs_home_dir = true;
  WriteHere("A.BBS", "AREA A\nDOWNLOAD files\\up\nFILELIST lists\\a.bbs\nEND AREA\n"
                     "AREA B\nDOWNLOAD /b\nFILELIST\nEND AREA\n");
  UseAreaFile("A.BBS");
  ReadAreaFile(TestSettings(), areas_);
  const AreaRec* a = areas_.default_division->areas;
  // Only the name read from the file is upper-cased; the directory put in front keeps its
  // spelling.
  EXPECT_EQ(a->download_dir, dir_.str() + "\\FILES\\UP\\");
  EXPECT_EQ(a->list_file, dir_.str() + "\\LISTS\\A.BBS");
  EXPECT_EQ(a->next->list_file, "");  // no name: the default list of the download directory
}

}  // namespace
