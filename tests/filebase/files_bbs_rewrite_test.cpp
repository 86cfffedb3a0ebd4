#include "filebase/files_bbs_rewrite.h"

#include <gtest/gtest.h>

#include "filebase/area_test_util.h"
#include "filebase/list_selections.h"
#include "template/template_variables.h"

namespace {

bool Logged(const std::string& part) {
  for (const std::string& line : TestLog())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST(FilesBbsRewriteUnit, AFileThatQualifiedAndIsGoneKeepsItsLine) {
  TestArea area;
  InstallTemplateVariables();
  SelectionItemRec rule;
  rule.type = kSelectArea;
  rule.value = "*";
  rule.number = 30;
  Cfg().move_old_file_list = {rule};
  area.File("OLD.ZIP", 5, 100);
  area.List("OLD.ZIP      Old but listed\r\n");
  area.Read();
  std::filesystem::remove(area.dl() / "OLD.ZIP");  // gone before the rewrite
  WriteBbsTotals();
  RewriteFilesBbs();
  EXPECT_EQ(ReadFileBytes(area.dl() / "FILES.BBS"), "OLD.ZIP      Old but listed\r\n");
  EXPECT_TRUE(Logged("* Can't find ")) << TestLog().size();
  EXPECT_FALSE(Logged("Erasing"));
}

TEST(FilesBbsRewriteUnit, LongDescriptionPassJoinsAWildcardLineOnce) {
  TestArea area;
  area.File("A.ZIP", 5);
  area.File("B.ZIP", 5);
  area.List("*.ZIP        First line\r\n                               second line\r\n");
  area.Read();
  FileBaseRun().long_desc_length = 60;
  LongDescriptionPass();
  const auto& entries = AreaList().entries;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->store_offset, entries[1]->store_offset);
  EXPECT_EQ(entries[0]->length, entries[1]->length);
  EXPECT_EQ(TestArea::TextOf(*entries[1]), "*.ZIP        First line second line\r\n");
}

}  // namespace
