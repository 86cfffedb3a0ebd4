// The order the FILES.BBS rewrite and the output lists take an area's entries in, and the
// FILEPREV / FILENEXT values the walk over it gives each entry written.
#include "filebase/entry_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "filebase/area_list_state.h"
#include "foundation/area_records.h"
#include "foundation/defines.h"
#include "foundation/file_entry.h"
#include "foundation/setting_records.h"

namespace {

std::string Define(const DefineList& defines, std::string_view name) {
  const std::string* value = FindDefine(defines, name);
  return value != nullptr ? *value : "<none>";
}

// A comment not written still counts as the comment that follows; FILENEXT is NIL only for the
// entry named last (the caller's last file with a size), not for whatever comes after it;
// FILEPREV starts at NIL whatever a walk before left.
TEST(EntryOrder, WalkTellsEachWrittenEntryItsNeighbours) {
  DefineList defines;
  SetDefine(defines, "FILEPREV", "COMMENT");
  struct Item {
    bool comment, taken;
  };
  const Item items[] = {{false, true}, {true, false}, {false, true}, {true, true},
                        {false, true}, {false, true}};
  std::vector<std::unique_ptr<FileEntryRec>> entries;
  std::vector<FileEntryRec*> order;
  for (const Item& item : items) {
    entries.push_back(std::make_unique<FileEntryRec>());
    entries.back()->is_comment = item.comment;
    entries.back()->selected = item.taken;
    order.push_back(entries.back().get());
  }
  std::vector<std::string> seen;
  WalkEntries(
      defines, order, order[4], [](const FileEntryRec& entry) { return entry.selected; },
      [&](FileEntryRec& entry) {
        const auto at = std::find(order.begin(), order.end(), &entry) - order.begin();
        seen.push_back(std::to_string(at) + " " + Define(defines, "FILEPREV") + "|" +
                         Define(defines, "FILENEXT"));
      });
  EXPECT_EQ(seen, (std::vector<std::string>{"0 NIL|COMMENT", "2 |COMMENT", "3 |", "4 COMMENT|NIL",
                                            "5 |"}));
}

// A define made while an entry is written moves the others in the list: the walk's values still
// land in the one FILEPREV and FILENEXT there are.
TEST(EntryOrder, WalkKeepsItsDefinesWhileOthersAreMade) {
  DefineList defines;
  std::vector<std::unique_ptr<FileEntryRec>> entries;
  std::vector<FileEntryRec*> order;
  for (bool comment : {false, true, false, false}) {
    entries.push_back(std::make_unique<FileEntryRec>());
    entries.back()->is_comment = comment;
    order.push_back(entries.back().get());
  }
  std::vector<std::string> seen;
  WalkEntries(
      defines, order, order[3], [](const FileEntryRec&) { return true; },
      [&](FileEntryRec&) {
        seen.push_back(Define(defines, "FILEPREV") + "|" + Define(defines, "FILENEXT"));
        SetDefine(defines, "MADE" + std::to_string(seen.size()), "x");
      });
  EXPECT_EQ(seen, (std::vector<std::string>{"NIL|COMMENT", "|", "COMMENT|", "|NIL"}));
  const auto named = [&defines](std::string_view name) {
    return std::count_if(defines.begin(), defines.end(),
                         [name](const DefineRec& rec) { return rec.name == name; });
  };
  EXPECT_EQ(named("FILEPREV"), 1);
  EXPECT_EQ(named("FILENEXT"), 1);
  EXPECT_EQ(defines.size(), 6u);
  EXPECT_EQ(Define(defines, "FILEPREV"), "");
}

TEST(EntryOrder, NoSortSelectionKeepsFileOrderElseNameOrder) {
  AreaListState list;
  for (int i = 0; i < 3; ++i) list.entries.push_back(std::make_unique<FileEntryRec>());
  list.name_order = {list.entries[2].get(), list.entries[0].get(), list.entries[1].get()};
  AreaRec area;
  area.tag = "UTIL";
  DivisionRec division;
  SelectionItemRec util;
  util.type = kSelectArea;
  util.value = "UTIL";
  SelectionItemRec other = util;
  other.value = "EDIT";
  const std::vector<FileEntryRec*> file_order = {list.entries[0].get(), list.entries[1].get(),
                                                 list.entries[2].get()};
  EXPECT_EQ(EntriesInOutputOrder(list, {util}, &area, &division), file_order);
  EXPECT_EQ(EntriesInOutputOrder(list, {other}, &area, &division), list.name_order);
  EXPECT_EQ(EntriesInOutputOrder(list, {}, &area, &division), list.name_order);
}

}  // namespace
