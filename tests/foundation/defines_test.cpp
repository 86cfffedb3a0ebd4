#include "foundation/defines.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/settings.h"

namespace {

TEST(SetDefineTest, ReplacesInPlaceAndPutsNewNamesFirst) {
  Cfg().define_list.clear();
  SetDefine("A", "1");
  SetDefine("B", "2");
  SetDefine("A", "3");
  ASSERT_EQ(Cfg().define_list.size(), 2u);
  EXPECT_EQ(Cfg().define_list[0].name, "B");
  EXPECT_EQ(Cfg().define_list[1].name, "A");
  EXPECT_EQ(Cfg().define_list[1].value, "3");
}

TEST(ExpandVariableTest, FirstVariableOnly) {
  Cfg().define_list.clear();
  SetDefine("TEMP", "c:\\tmp");
  SetDefine("EMPTY", "");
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
    EXPECT_EQ(ExpandVariable(line), c.result) << c.line;
    EXPECT_EQ(line, c.after) << c.line;
  }
}

TEST(ExpandVariableTest, ResultIsCutAt255) {
  Cfg().define_list.clear();
  SetDefine("LONG", std::string(200, 'x'));
  std::string line = "%LONG%%LONG%";
  ExpandVariable(line);
  ExpandVariable(line);
  EXPECT_EQ(line, std::string(255, 'X'));
}

}  // namespace
