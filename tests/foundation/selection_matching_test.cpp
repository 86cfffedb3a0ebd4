/*
 * Checks how areas, divisions and files are matched against selections, from a single wildcard up
 * to a whole list. The fixture turns config lines into a SelectionList through ParseSelection and
 * hands it to the matchers, so a change in the parser can also fail the list tests.
 * MatchSelectionList answers 0 for selected and 1 for not selected, while the pattern matchers
 * answer true for a match. MatchWildcard writes into the pattern it is given, so some tests look
 * at the pattern or the list item after the call.
 */
#include "foundation/selection_matching.h"

#include <gtest/gtest.h>

#include "foundation/area_records.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"

namespace {

struct WildcardCase {
  const char* pattern;
  const char* text;
  bool file_name_mode;
  bool match;
};

TEST(MatchWildcardTest, FollowsItsOwnRules) {
  const WildcardCase cases[] = {
      {"", "", false, true},          {"", "A", false, false},
      {"*", "", false, true},         {"A*", "", false, false},
      {"*", "ANYTHING", false, true}, {"A*", "A", false, true},
      {"A*", "ABC", false, true},     {"A*C", "ABC", false, true},
      {"A*C", "AXXD", false, true},   {"A*C", "AC", false, false},
      {"A*CD", "AXXCD", false, true}, {"A*CD", "AXXCE", false, false},
      {"A?C", "ABC", false, true},    {"a?c", "ABC", false, false},
      {"*.ZIP", "FILE.ZIP", true, true}, {"*.ZIP", "FILE.ARJ", true, false},
      {"???.ZIP", "FILE.ZIP", true, false}, {"*.*", "README", true, true},
      {"*.*", "README.TXT", true, true},   {"F*.Z*", "FILE.ZIP", true, true},
  };
  for (const WildcardCase& c : cases) {
    // The pattern is an in-out argument; a copy for each case keeps the table's own text for the
    // failure message.
    std::string pattern = c.pattern;
    EXPECT_EQ(MatchWildcard(pattern, c.text, c.file_name_mode), c.match)
        << c.pattern << " / " << c.text;
  }
}

// The wildcards come back replaced by the matched text, and in the first case even the C is
// overwritten by the D. A caller that needs its pattern again must pass a copy.
TEST(MatchWildcardTest, RewritesThePattern) {
  std::string pattern = "A*C";
  MatchWildcard(pattern, "AXXD", false);
  EXPECT_EQ(pattern, "AXXD");
  pattern = "*.ZIP";
  MatchWildcard(pattern, "FILE.ZIP", true);
  EXPECT_EQ(pattern, "FILE.ZIP");
}

// Both ends belong to a range. NORMAL, PRIVIL, SYSOP is also their alphabetical order, which puts
// SYSOP outside. The third argument supplies the part before the dot, so UTIL with DOS meets
// DOS.*.
TEST(MatchPatternTest, RangesInEitherOrderAndPrefix) {
  EXPECT_TRUE(MatchPattern("NORMAL..PRIVIL", "NORMAL", "", false));
  EXPECT_TRUE(MatchPattern("NORMAL..PRIVIL", "PRIVIL", "", false));
  EXPECT_TRUE(MatchPattern("PRIVIL..NORMAL", "NORMAL", "", false));
  EXPECT_FALSE(MatchPattern("NORMAL..PRIVIL", "SYSOP", "", false));
  EXPECT_TRUE(MatchPattern("10..20", "15", "", false));
  EXPECT_FALSE(MatchPattern("10..20", "9", "", false));
  EXPECT_TRUE(MatchPattern("DOS.*", "UTIL", "DOS", false));
}

// One shared flag letter is enough: BQ meets AB through the B, while Q alone does not. An asterisk
// after the slash accepts any flags, including none.
TEST(MatchAccessPatternTest, LevelAndFlags) {
  EXPECT_TRUE(MatchAccessPattern("NORMAL", "NORMAL", ""));
  EXPECT_FALSE(MatchAccessPattern("NORMAL", "NORMAL", "A"));  // no "/": empty flags only
  EXPECT_TRUE(MatchAccessPattern("NORMAL/*", "NORMAL", ""));
  EXPECT_TRUE(MatchAccessPattern("NORMAL/*", "NORMAL", "XYZ"));
  EXPECT_TRUE(MatchAccessPattern("NORMAL/BQ", "NORMAL", "AB"));
  EXPECT_FALSE(MatchAccessPattern("NORMAL/Q", "NORMAL", "AB"));
  EXPECT_FALSE(MatchAccessPattern("NORMAL/", "NORMAL", "AB"));
}

class SelectionListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos_.tag = "DOS";
    dos_.access = "NORMAL";
    util_.tag = "UTIL";
    util_.access = "PRIVIL";
    util_.second_access = "X";
    // An empty tag makes this the default division, the one meant by an area selection without a
    // dot.
    main_.tag = "";
    games_.tag = "GAMES";
  }
  SelectionList Parse(std::initializer_list<const char*> lines) {
    SelectionList list;
    for (const char* line : lines) {
      // Positions count from 1, and every line is parsed from its own start.
      int pos = 1;
      ParsedSelection sel = ParseSelection(line, pos);
      SelectionItemRec item;
      item.type = sel.type;
      item.value = sel.value;
      if (sel.negated) item.flags = kSelectionNot;
      list.push_back(item);
    }
    return list;
  }
  DivisionRec dos_, main_;
  AreaRec util_, games_;
};

// Matching items are counted, and the list selects only if the plain ones outnumber the NOT ones.
// Two plain against one NOT gives 0; one against one is a tie and gives 1, in whatever order they
// stand. An empty list selects nothing.
TEST_F(SelectionListTest, MorePlainThanNotItemsSelect) {
  struct Case {
    std::initializer_list<const char*> lines;
    const AreaRec* area;
    const DivisionRec* division;
    int result;
  };
  const Case cases[] = {
      {{}, &util_, &dos_, 1},
      {{"AREA *.*"}, &util_, &dos_, 0},
      {{"NOT AREA *.*"}, &util_, &dos_, 1},
      {{"NOT AREA *.*", "AREA *.*"}, &util_, &dos_, 1},
      {{"AREA *.*", "NOT AREA DOS.UTIL", "AREA *.*"}, &util_, &dos_, 0},
      {{"AREA UTIL"}, &util_, &dos_, 1},   // no dot: default division only
      {{"AREA GAMES"}, &games_, &main_, 0},
      {{"AREA *.UTIL"}, &util_, &dos_, 0},
      {{"GROUP DOS.*"}, &util_, &dos_, 0},  // the division itself
      {{"GROUP D*"}, &util_, &dos_, 0},
      {{"GROUP X"}, &util_, &dos_, 1},
      {{"AREAACS NORMAL..PRIVIL/*"}, &util_, &dos_, 0},
      {{"AREAACS PRIVIL .. NORMAL/X"}, &util_, &dos_, 0},
      {{"AREAACS PRIVIL"}, &util_, &dos_, 1},  // the area has flags
      {{"GROUPACS NORMAL"}, &util_, &dos_, 0},
      {{"AREA {GTag}.UTIL"}, &util_, &dos_, 0},
      {{"AREA *.{atag}"}, &util_, &dos_, 0},
      {{"AREA *.X"}, nullptr, nullptr, 1},
  };
  for (const Case& c : cases) {
    SelectionList list = Parse(c.lines);
    // An empty list has no first line to print, so begin() must not be read for it.
    EXPECT_EQ(MatchSelectionList(list, c.area, c.division), c.result)
        << (c.lines.size() ? *c.lines.begin() : "(empty)");
  }
}

// Two names go through the same list to show that the item is matched by a copy of its value. Were
// the value itself rewritten, it would read A.ZIP after the second call and B.ZIP would no longer
// match.
TEST_F(SelectionListTest, FileItemsNeedAFileNameAndKeepTheirValue) {
  SelectionList list = Parse({"FILE *.ZIP"});
  EXPECT_EQ(MatchSelectionList(list, &util_, &dos_), 1);
  EXPECT_EQ(MatchSelectionList(list, &util_, &dos_, "A.ZIP"), 0);
  EXPECT_EQ(MatchSelectionList(list, &util_, &dos_, "B.ZIP"), 0);
  EXPECT_EQ(list[0].value, "*.ZIP");
}

// The cursor carries the search from one call to the next: the first call stops at the AREA item,
// the second goes on behind it, finds nothing and leaves the cursor at the list's size, 2. The
// mask in parameter must fit the file name as well, so A.ARJ fails although the area matches, and
// the mask itself stays unchanged.
TEST_F(SelectionListTest, FileMaskItems) {
  SelectionList list = Parse({"AREA *.*", "FILE *.ZIP"});
  list[0].parameter = "*.ZIP";
  list[1].parameter = "*.ZIP";
  std::size_t cursor = 0;
  EXPECT_TRUE(MatchItemWithFileMask(list, cursor, &util_, &dos_, "A.ZIP", IsPlainSelection));
  EXPECT_FALSE(MatchItemWithFileMask(list, cursor, &util_, &dos_, "A.ZIP", IsPlainSelection));
  EXPECT_EQ(cursor, 2u);
  cursor = 0;
  EXPECT_FALSE(MatchItemWithFileMask(list, cursor, &util_, &dos_, "A.ARJ", IsPlainSelection));
  EXPECT_EQ(list[0].parameter, "*.ZIP");
}

// Values come out in upper case, and blanks around the two dots of a range are dropped, so all
// four spellings of A..B give one value. A type without a value is accepted with an empty text.
TEST(ParseSelectionTest, ValuesAndRanges) {
  struct Case {
    const char* line;
    uint8_t type;
    const char* value;
    bool negated;
    const char* rest;
  };
  const Case cases[] = {
      {"AREA dos.*", kSelectArea, "DOS.*", false, ""},
      {"not group x y", kSelectGroup, "X", true, "y"},
      {"AREAACS A..B", kSelectAreaAcs, "A..B", false, ""},
      {"AREAACS A .. B z", kSelectAreaAcs, "A..B", false, "z"},
      {"AREAACS A ..B", kSelectAreaAcs, "A..B", false, ""},
      {"AREAACS A.. B", kSelectAreaAcs, "A..B", false, ""},
      {"FILE", kSelectFile, "", false, ""},
  };
  for (const Case& c : cases) {
    int pos = 1;
    std::string line = c.line;
    ParsedSelection sel = ParseSelection(line, pos);
    EXPECT_EQ(sel.type, c.type) << c.line;
    EXPECT_EQ(sel.value, c.value) << c.line;
    EXPECT_EQ(sel.negated, c.negated) << c.line;
    // The position left behind must point at the next word, past the blank. It may lie beyond the
    // end of the line, where substr would throw, hence the limit.
    EXPECT_EQ(line.substr(std::min<std::size_t>(pos - 1, line.size())), c.rest) << c.line;
  }
}

// One NOT at most may precede the type: in the last line the second NOT is itself taken for a type
// and refused.
TEST(ParseSelectionTest, UnknownOrMissingTypeIs233) {
  for (const char* line : {"", "NOT", "AREAS X", "NOT NOT AREA X"}) {
    int pos = 1;
    try {
      ParseSelection(line, pos);
      // Reached only if nothing was thrown; it does not end the test, so the remaining lines are
      // still tried.
      ADD_FAILURE() << line;
    } catch (const RunHalt& halt) {
      EXPECT_EQ(halt.code, 233) << line;
    }
  }
}

// Without a matching item the level and flags are shown as given, with the slash even when there
// are no flags.
TEST(TranslateUserLevelTest, DisplayTexts) {
  DivisionRec division;
  AreaRec area;
  area.tag = "A";
  UserLevelList none;
  EXPECT_EQ(TranslateUserLevel(none, "NORMAL", "", &area, &division), "NORMAL/");
  EXPECT_EQ(TranslateUserLevel(none, "NORMAL", "AB", &area, &division), "NORMAL/AB");

  // The items are tried against both area and access. SYSOP takes the text of the first item;
  // NORMAL passes over the second, whose area is not A, and reaches the third. Its empty text
  // means the level itself is shown as Normal, with a slash only if there are flags.
  UserLevelList list = {
      {kSelectArea, "*", "SYSOP", "Sysops only", 0},
      {kSelectArea, "OTHER", "NORMAL", "Other area", 0},
      {kSelectArea, "*", "NORMAL/*", "", 0},
  };
  EXPECT_EQ(TranslateUserLevel(list, "SYSOP", "", &area, &division), "Sysops only");
  EXPECT_EQ(TranslateUserLevel(list, "NORMAL", "", &area, &division), "Normal");
  EXPECT_EQ(TranslateUserLevel(list, "NORMAL", "X", &area, &division), "Normal/X");
  EXPECT_EQ(TranslateUserLevel(list, "GUEST", "X", &area, &division), "GUEST/X");
  // A matching NOT item cancels the first matching plain item, wherever it stands.
  UserLevelList cancelled = {
      {kSelectArea, "*", "PRIVIL", "First", 0},
      {kSelectArea, "*", "", "", kSelectionNot},
      {kSelectArea, "*", "PRIVIL", "Second", 0},
  };
  EXPECT_EQ(TranslateUserLevel(cancelled, "PRIVIL", "", &area, &division), "Second");
}

// The dot appears only between two tags: without a division, or with an unnamed one, the area's
// tag stands alone. Without an area the result is empty.
TEST(GetAreaFullTagTest, DivisionDotArea) {
  AreaRec area;
  area.tag = "UTIL";
  DivisionRec division, unnamed;
  division.tag = "DOS";
  EXPECT_EQ(GetAreaFullTag(nullptr, &division), "");
  EXPECT_EQ(GetAreaFullTag(&area, nullptr), "UTIL");
  EXPECT_EQ(GetAreaFullTag(&area, &unnamed), "UTIL");
  EXPECT_EQ(GetAreaFullTag(&area, &division), "DOS.UTIL");
}

// The name part decides before the extension, so B.A comes after A.Z. Bytes compare as unsigned
// values, which puts \x81 after Z. Two empty names give -1, not 0, so 0 cannot serve as the test
// for equality there.
TEST(CompareFileNamesTest, NamePartsFirst) {
  struct Case {
    const char* a;
    const char* b;
    int result;
  };
  const Case cases[] = {
      {"A.ZIP", "AB.ZIP", -1}, {"FILE", "FILE.ZIP", -1}, {"FILE.ZIP", "FILE", 1},
      {"B.A", "A.Z", 1},       {"X.ZIP", "X.ZIP", 0},    {"", "", -1},
      {"A", "", 1},            {"\x81.A", "Z.A", 1},     {"A_B", "A.B", 1},
      // The first dot ends the name part, below every byte; later dots are plain bytes.
      {"A\x01", "A.B", 1},     {"AB", "A.B", 1},         {"A.B.C", "A.B-C", 1},
      {"A.B", "A.B.C", -1},    {"A.\x01", "A..", -1},     {"A..", "A.", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareFileNames(c.a, c.b), c.result) << c.a << " / " << c.b;
}

}  // namespace
