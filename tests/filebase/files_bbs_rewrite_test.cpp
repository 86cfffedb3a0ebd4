#include "filebase/files_bbs_rewrite.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "filebase/area_lookups.h"
#include "filebase/area_test_util.h"
#include "filebase/run_context_util.h"
#include "support/fresh_context.h"
#include "template/template_file.h"
#include "template/template_variables.h"

namespace {

TEST(FilesBbsRewriteUnit, AFileThatQualifiedAndIsGoneKeepsItsLine) {
  TestArea area;
  InstallTemplateVariables();
  SelectionItemRec rule;
  rule.type = kSelectArea;
  rule.value = "*";
  rule.number = 30;
  TestSettings().move_old_file_list = {rule};
  area.File("OLD.ZIP", 5, 100);
  area.List("OLD.ZIP      Old but listed\r\n");
  area.Read();
  std::filesystem::remove(area.dl() / "OLD.ZIP");  // gone before the rewrite
  RunContext& run = area.run();
  WriteBbsTotals(run);
  RewriteFilesBbs(run);
  EXPECT_EQ(ReadFileBytes(area.dl() / "FILES.BBS"), "OLD.ZIP      Old but listed\r\n");
  EXPECT_TRUE(LogHasPart("* Can't find ")) << CapturedLog().size();
  EXPECT_FALSE(LogHasPart("Erasing"));
}

TEST(FilesBbsRewriteUnit, LongDescriptionPassJoinsAWildcardLineOnce) {
  TestArea area;
  area.File("A.ZIP", 5);
  area.File("B.ZIP", 5);
  area.List("*.ZIP        First line\r\n                               second line\r\n");
  area.Read();
  area.run().state.long_desc_length = 60;
  LongDescriptionPass(area.run());
  const auto& entries = area.lists().entries;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->store_offset, entries[1]->store_offset);
  EXPECT_EQ(entries[0]->length, entries[1]->length);
  EXPECT_EQ(TestArea::TextOf(*entries[1]), "*.ZIP        First line second line\r\n");
}

// The BBS changes the list after it was read and before the new one would take its place (an
// upload appended, the list written anew, a list made where there was none): the list stays as
// the BBS left it, the new one is dropped, and the log names the list.
TEST(FilesBbsRewriteUnit, AListChangedAfterItWasReadIsLeftForTheNextRun) {
  const std::string upload = "NEWUP.ZIP    Uploaded by Bob\r\n";
  const struct {
    const char* what;
    bool list_before;  // a list to read (else: none, and the area is empty)
    std::function<void(const std::filesystem::path&)> change;
    std::string after;
  } cases[] = {
      {"an upload appended", true,
       [&](const std::filesystem::path& list) {
         std::ofstream(list, std::ios::binary | std::ios::app) << upload;
       },
       "A.ZIP Listed\r\n" + upload},
      {"the list written anew", true,
       [&](const std::filesystem::path& list) {
         WriteFileBytes(list.string() + ".NEW", upload);
         std::filesystem::rename(list.string() + ".NEW", list);
       },
       upload},
      {"a list made where there was none", false,
       [&](const std::filesystem::path& list) { WriteFileBytes(list, upload); }, upload},
  };
  for (const auto& c : cases) {
    TestArea area;
    InstallTemplateVariables();
    TestSettings().hdr_in_empty_bbs = true;
    const auto header = CompileTemplate("Header\r\n", true, "HDR.TPL");
    if (c.list_before) {
      area.File("A.ZIP", 5);
      area.List("A.ZIP Listed\r\n");
    }
    area.Read();
    area.lists().area_template = header.get();
    c.change(area.dl() / "FILES.BBS");
    if (c.list_before) {
      RunContext& run = area.run();
      WriteBbsTotals(run);
      RewriteFilesBbs(run);
    } else {
      EXPECT_TRUE(WriteHeaderOnlyFilesBbs(area.run())) << c.what;
    }
    EXPECT_EQ(ReadFileBytes(area.dl() / "FILES.BBS"), c.after) << c.what;
    EXPECT_FALSE(std::filesystem::exists(area.dl() / "FILES.B$$")) << c.what;
    EXPECT_TRUE(LogHasPart("! " + area.DownloadDir() +
                           "FILES.BBS changed while it was rewritten, left as it is for the next run"))
        << c.what;
  }
}

}  // namespace
