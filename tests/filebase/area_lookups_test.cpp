/*
 * Checks the lookups that match an area or a file name against configured selection items: list
 * filters, name width, FTP index, password text and the move of old files. Each test builds a
 * TestArea, whose constructor resets the global settings, so settings are changed only after it
 * exists. The tests then retag the same area to turn a match into a miss.
 */
#include "filebase/area_lookups.h"

#include <gtest/gtest.h>


#include "filebase/area_test_util.h"
#include "foundation/dates.h"
#include "support/fresh_context.h"
#include "support/packed_stamp.h"

namespace {

SelectionItemRec Item(uint8_t type, const std::string& value, bool negated = false) {
  SelectionItemRec item;
  item.type = type;
  item.value = value;
  item.flags = negated ? kSelectionNot : 0;
  return item;
}

FileEntryRec Entry(const std::string& name, int32_t size, uint32_t stamp) {
  FileEntryRec entry;
  entry.file_name = name;
  entry.list_name = name;
  entry.size = size;
  entry.stamp = stamp;
  return entry;
}

// The packed stamp of a moment `days` before the start of the run (the run's own seconds read
// their fields back as UTC would).
uint32_t DaysAgo(int days) {
  // Needs a TestArea built first, as its constructor sets start_unix_time. Negative days give a
  // future moment; the cast keeps the product in 64 bits.
  return StampOf(TestSettings().start_unix_time - static_cast<int64_t>(days) * 86400);
}

TEST(ListSelections, AreaAndFileFilters) {
  TestArea area;
  area.area().tag = "UTIL";
  SelectionList filter = {Item(kSelectArea, "UTIL")};
  // A match makes the filter fail, so the area is left out.
  EXPECT_FALSE(ListFilterPasses(area.where(), filter));
  filter.push_back(Item(kSelectArea, "UTIL", true));
  // The negated item added after it takes the match back.
  EXPECT_TRUE(ListFilterPasses(area.where(), filter));
  EXPECT_TRUE(ListFilterPasses(area.where(), {}));
  // FILE items never select an area; they leave out the files they match.
  const SelectionList files = {Item(kSelectArea, "*"), Item(kSelectFile, "*.TXT")};
  EXPECT_TRUE(ListFilterPasses(area.where(), {Item(kSelectFile, "*.TXT")}));
  EXPECT_FALSE(MatchListFileItems(area.where(), files, "README.TXT"));
  EXPECT_TRUE(MatchListFileItems(area.where(), files, "TOOL.ZIP"));
  // Refused with no items at all, so the name alone decides here.
  EXPECT_FALSE(MatchListFileItems(area.where(), {}, "@INDEX.ZIP"));
}

TEST(ListSelections, WidthFtpIndexAndPassword) {
  TestArea area;
  area.area().tag = "UTIL";
  SelectionItemRec wide = Item(kSelectArea, "UTIL");
  wide.number = 16;
  EXPECT_EQ(GetFileNameWidth(area.where(), {wide}), 16);
  area.area().tag = "GAMES";
  // No item matches GAMES, so the width falls back to 12.
  EXPECT_EQ(GetFileNameWidth(area.where(), {wide}), 12);

  SelectionItemRec index = Item(kSelectArea, "GAMES");
  index.parameter = "INDEX.TXT";
  index.number = 1;
  TestSettings().ftp_index_list = {index};
  std::string name;
  EXPECT_TRUE(FindFtpIndexForArea(TestSettings(), area.where(), name));
  EXPECT_EQ(name, "INDEX.TXT");
  area.area().tag = "UTIL";
  EXPECT_FALSE(FindFtpIndexForArea(TestSettings(), area.where(), name));
  // The name still held INDEX.TXT from the call before: a miss must clear it.
  EXPECT_EQ(name, "");

  SelectionItemRec password = Item(kSelectFile, "*.ZIP");
  password.parameter = "Secret";
  EXPECT_EQ(GetOkFilePasswordText(area.where(), {password}, "A.ZIP"), "  Secret");
  EXPECT_EQ(GetOkFilePasswordText(area.where(), {password}, "A.TXT"), "");

}

TEST(ListSelections, TheMoveRule) {
  TestArea area;
  area.area().tag = "UTIL";
  area.area().download_dir = "C:\\FILES\\UTIL\\";
  SelectionItemRec rule = Item(kSelectArea, "UTIL");
  rule.number = 30;
  rule.parameter = "D:\\OLD\\";
  TestSettings().move_old_file_list = {rule};
  // `stays` is the expected return value: true keeps the file where it is, false means it is due
  // to move.
  const struct {
    const char* what;
    FileEntryRec entry;
    bool cd;
    bool list_mode;
    bool add_move_path;
    bool stays;
  } cases[] = {
      {"40 days against 30", Entry("A.ZIP", 10, DaysAgo(40)), false, false, false, false},
      {"20 days against 30", Entry("A.ZIP", 10, DaysAgo(20)), false, false, false, true},
      {"size 0", Entry("A.ZIP", 0, DaysAgo(40)), false, false, false, true},
      {"CD area", Entry("A.ZIP", 10, DaysAgo(40)), true, false, false, true},
      {"future date", Entry("A.ZIP", 10, DaysAgo(-3)), false, false, false, true},
      {"list mode without ADDMOVEPATH", Entry("A.ZIP", 10, DaysAgo(40)), false, true, false, false},
      {"list mode with ADDMOVEPATH", Entry("A.ZIP", 10, DaysAgo(40)), false, true, true, true},
      {"rewrite with ADDMOVEPATH", Entry("A.ZIP", 10, DaysAgo(40)), false, false, true, false},
  };
  for (const auto& c : cases) {
    area.area().type = c.cd ? kAreaTypeCd : 0;
    // The settings hold a copy of `rule`, so the flag has to be set on that copy.
    TestSettings().move_old_file_list[0].flags = c.add_move_path ? kAddMovePath : 0;
    const SelectionItemRec* item = nullptr;
    EXPECT_EQ(CheckMoveOldFile(TestSettings(), area.where(), c.entry, item, c.list_mode), c.stays) << c.what;
    // The rule is handed back for a file that moves, and also in list mode with ADDMOVEPATH, where
    // the file stays.
    EXPECT_EQ(item != nullptr, !c.stays || (c.list_mode && c.add_move_path)) << c.what;
  }
  // Listed at the target already (target + sub-path + name): it was moved before.
  FileEntryRec moved = Entry("A.ZIP", 10, DaysAgo(40));
  // The last row left ADDMOVEPATH set and the area not a CD, and its file moved; only this list
  // name makes the same file stay.
  moved.list_name = "D:\\OLD\\FILES\\UTIL\\A.ZIP";
  const SelectionItemRec* item = nullptr;
  EXPECT_TRUE(CheckMoveOldFile(TestSettings(), area.where(), moved, item, false));
  // The drive is dropped and a closing backslash added.
  EXPECT_EQ(MoveSubPath("C:\\FILES\\UTIL"), "FILES\\UTIL\\");
  EXPECT_EQ(MoveSubPath("FILES"), "");
}

}  // namespace
