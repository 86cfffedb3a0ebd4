#include "foundation/defines.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/setting_records.h"

namespace {

TEST(SetDefineTest, ReplacesInPlaceAndPutsNewNamesFirst) {
  DefineList defines;
  SetDefine(defines, "A", "1");
  SetDefine(defines, "B", "2");
  SetDefine(defines, "A", "3");
  ASSERT_EQ(defines.size(), 2u);
  EXPECT_EQ(defines[0].name, "B");
  EXPECT_EQ(defines[1].name, "A");
  EXPECT_EQ(defines[1].value, "3");
}

// Through a slot the define is set as by name: found when it is missing from the place kept
// (a new define put in at the head moved it, or the list was made anew), added when missing
// from the list, its value cut as SetDefine cuts it.
TEST(SetDefineTest, SlotSetsTheDefineWhereverItMoved) {
  DefineList defines;
  SetDefine(defines, "FILENEXT", "x");
  SetDefine(defines, "FILEPREV", "y");
  DefineSlot prev{"FILEPREV"};
  SetDefine(defines, prev, "NIL");
  EXPECT_EQ(*FindDefine(defines, "FILEPREV"), "NIL");
  SetDefine(defines, "NEW", "1");  // at the head: FILEPREV moves one place on
  SetDefine(defines, prev, "");
  EXPECT_EQ(*FindDefine(defines, "FILEPREV"), "");
  EXPECT_EQ(*FindDefine(defines, "NEW"), "1");
  EXPECT_EQ(*FindDefine(defines, "FILENEXT"), "x");
  SetDefine(defines, prev, std::string(300, 'v'));
  EXPECT_EQ(*FindDefine(defines, "FILEPREV"), std::string(255, 'v'));
  defines.clear();
  SetDefine(defines, "OTHER", "2");
  SetDefine(defines, prev, "COMMENT");
  ASSERT_EQ(defines.size(), 2u);
  EXPECT_EQ(defines[0].name, "FILEPREV");
  EXPECT_EQ(defines[0].value, "COMMENT");
  EXPECT_EQ(defines[1].value, "2");
}

TEST(ExpandVariableTest, FirstVariableOnly) {
  DefineList defines;
  SetDefine(defines, "TEMP", "c:\\tmp");
  SetDefine(defines, "EMPTY", "");
  setenv("TBN_TEST_ENV", "env value", 1);
  unsetenv("TBN_TEST_MISSING");
  struct Case {
    const char* line;
    const char* after;
    bool result;
  };
  const Case cases[] = {
      {"%TEMP%\\X", "C:\\TMP\\X", true},
      {"%temp% X", "C:\\TMP X", true},
      {"%TEMP%%TEMP%", "C:\\TMP%TEMP%", true},
      {"A %% B", "A %% B", false},
      {"no variable", "no variable", false},
      {"%OPEN", "%OPEN", false},
      {"X%EMPTY%Y", "XY", true},
      {"%TBN_TEST_ENV%", "ENV VALUE", true},
      {"%tbn_test_env%", "ENV VALUE", true},
      {"<%TBN_TEST_MISSING%>", "<>", false},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(ExpandVariable(defines, line), c.result) << c.line;
    EXPECT_EQ(line, c.after) << c.line;
  }
}

TEST(ExpandVariableTest, ResultIsCutAt255) {
  DefineList defines;
  SetDefine(defines, "LONG", std::string(200, 'x'));
  std::string line = "%LONG%%LONG%";
  ExpandVariable(defines, line);
  ExpandVariable(defines, line);
  EXPECT_EQ(line, std::string(255, 'X'));
}

}  // namespace
