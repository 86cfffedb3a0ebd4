#include "filebase/index_lists.h"

#include <gtest/gtest.h>

#include <memory>

#include "config/config_output.h"
#include "filebase/area_test_util.h"
#include "foundation/area_records.h"
#include "foundation/list_records.h"

namespace {

class IndexPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto list = std::make_unique<ListRec>();
    list->file_name = "WEB\\INDEX.HTM";
    list->type = kListIndexAll;
    list->sub_index_name = "S{NUM}_{GTAG}.HTM";
    list->sub_index_title = "Sub {GTAG}";
    base_ = list.get();
    lists_.index_slots[0].lists.push_back(std::move(list));
    lists_.index_slots[0].level = 5;
    lists_.index_slots[0].depth_mark = 2;
    lists_.index_list_count = 0;
    DivisionRec* division = NewDivisionRec();
    division->tag = "T.A.X";
    division->depth = 3;
    where_.division = division;
  }
  ListDefState lists_;
  IndexPages pages_;  // the slots' pages as the test's run finds them
  ListRec* base_ = nullptr;
  AreaContext where_;  // the division the pages are named for
};

// The page of a level is looked up by the name the depth mark gives one level up, made (when
// missing) with the name for the level itself and titled one level up; the name of the page
// below takes the slot's level.
TEST_F(IndexPagesTest, PagesAreFoundOrMadeByName) {
  ListRec* page = nullptr;
  EXPECT_EQ(FindIndexLevelList(pages_, lists_, 0, page, "", 1, where_), "S5_T.HTM");
  EXPECT_EQ(page, base_);

  EXPECT_EQ(FindIndexLevelList(pages_, lists_, 0, page, "", 3, where_), "S5_T.A.X.HTM");
  ASSERT_NE(page, base_);
  EXPECT_EQ(page->file_name, "WEB\\S2_T.A.X.HTM");
  EXPECT_EQ(page->title, "Sub T.A");
  EXPECT_TRUE(page->generated_part);
  EXPECT_FALSE(page->open);
  EXPECT_EQ(lists_.index_slots[0].lists.size(), 2u);

  // By its name the same page is found again; a new name makes a new page.
  ListRec* again = nullptr;
  EXPECT_EQ(FindIndexLevelList(pages_, lists_, 0, again, "S2_T.A.X.HTM", 4, where_), "");
  EXPECT_EQ(again, page);
  EXPECT_EQ(FindIndexLevelList(pages_, lists_, 0, again, "S7_T.A.X.HTM", 4, where_), "");
  EXPECT_NE(again, page);
  EXPECT_EQ(again->file_name, "WEB\\S7_T.A.X.HTM");
  EXPECT_EQ(lists_.index_slots[0].lists.size(), 3u);
}

TEST_F(IndexPagesTest, BlockStartResetsTheRunFields) {
  uint32_t* set = IndexSlotLevelSet(lists_, 0);
  ASSERT_NE(set, nullptr);
  *set = 0x6;
  StartIndexBlock(lists_, 0);
  EXPECT_EQ(*set, 0u);
  EXPECT_EQ(lists_.index_slots[0].depth_mark, 4);
  EXPECT_EQ(UsedIndexSlots(lists_), 1);
  EXPECT_EQ(IndexSlotListName(lists_, 0), "WEB\\INDEX.HTM");
  EXPECT_EQ(IndexSlotLevelSet(lists_, 1), nullptr);
}

// What an area gives an index slot: `any` counts the file entries on disk or kept offline,
// `listed` those the list takes. Entries that the list's FILE items leave out, and comment
// runs, count nowhere in `listed`; a comment run never counts in `any` either.
TEST(IndexEntries, CountsWhatTheListTakes) {
  struct Case {
    const char* what;
    uint8_t type;
    uint16_t days;
    SelectionList filter;
    bool hide_cd;
    uint32_t any, listed;
  };
  SelectionItemRec leave_new;
  leave_new.type = kSelectFile;
  leave_new.value = "NEW.ZIP";
  SelectionItemRec leave_area;
  leave_area.type = kSelectArea;
  leave_area.value = "TEST";
  const Case cases[] = {
      {"all files, the offline one too", kListIndexAll, 0, {}, false, 3, 3},
      {"new files of 30 days", kListIndexNew, 30, {}, false, 3, 1},
      {"a file the FILE items leave out", kListIndexAll, 0, {leave_new}, false, 3, 2},
      {"an area the FILTER leaves out", kListIndexAll, 0, {leave_area}, false, 3, 0},
      {"a CD area under HIDETYPECD", kListIndexAll, 0, {}, true, 3, 0},
  };
  for (const Case& c : cases) {
    TestArea area;
    area.File("OLD.ZIP", 10, 200);
    area.File("NEW.ZIP", 10, 2);
    area.List("-- a comment run\r\nOLD.ZIP old\r\nNEW.ZIP new\r\nGONE.ZIP not on disk\r\n");
    area.area().type = kAreaTypeCd;
    area.Read();
    ASSERT_EQ(TestArea::Names(area.FileOrder()), "(OLD.ZIP) OLD.ZIP:10 NEW.ZIP:10 GONE.ZIP:0");
    ListDefState& lists = area.config_output().lists;
    auto list = std::make_unique<ListRec>();
    list->type = c.type;
    list->days = c.days;
    list->filter = c.filter;
    list->hide_type_cd = c.hide_cd;
    lists.index_slots[0].lists.push_back(std::move(list));
    lists.index_list_count = 0;
    uint32_t any = 99, listed = 99;
    CountIndexEntries(0, any, listed, area.run());
    EXPECT_EQ(any, c.any) << c.what;
    EXPECT_EQ(listed, c.listed) << c.what;
  }
}

}  // namespace
