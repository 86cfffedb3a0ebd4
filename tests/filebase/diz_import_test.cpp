#include "filebase/diz_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "filebase/area_test_util.h"
#include "support/fresh_context.h"

namespace {

namespace fs = std::filesystem;

// An archiver run that does not end by itself within its bounds leaves nothing to import: the
// import is logged as failed, the entry keeps its text, and the next file is imported as usual.
TEST(DizImport, ArchiverPastItsBoundsIsEndedAndTheNextFileImported) {
  TestArea area;
  const fs::path home = area.dl().parent_path();
  TestSettings().program_place = {home.string() + "/", home.string() + "/"};
  // The stand-in archiver: what it does depends on the archive's name.
  WriteFileBytes(home / "fake.sh",
                 "case \"$1\" in\n"
                 "  *BOMB.ZIP) head -c 100000 /dev/zero > \"$2/FILE_ID.DIZ\" ;;\n"
                 "  *DEAF.ZIP) trap '' XFSZ; head -c 100000 /dev/zero > \"$2/FILE_ID.DIZ\" ;;\n"
                 "  *HANG.ZIP) sleep 30 ;;\n"
                 "  *KILLED.ZIP) kill -KILL $$ ;;\n"
                 "  *) printf 'Good one\\r\\n' > \"$2/FILE_ID.DIZ\" ;;\n"
                 "esac\n");
  ArchiverRec zip;
  zip.name = "FAKE";
  zip.ident_bytes = "x";
  zip.extract_command = "sh " + (home / "fake.sh").string() + " %A %P %F";
  TestSettings().archiver_list = {zip};
  TestSettings().import_mode = true;
  area.calls.import_description = [](const Settings& settings, const AreaContext& where,
                                     uint16_t desc_column, const std::string& dir,
                                     const std::string& name, const std::string& prefix,
                                     const std::string& old_text, uint32_t& length, bool always,
                                     EditorMode& editor_mode, IdleTime& idle) {
    // Only the archiver that hangs meets the short time limit: on a loaded machine the others
    // may start slowly, and must still end by their own doing.
    const int64_t ms = name == "HANG.ZIP" ? 300 : 20000;
    return ImportDescription(settings, where, desc_column, dir, name, prefix, old_text, length,
                             always, editor_mode, idle, ChildBounds{16384, ms});
  };
  std::string list;
  for (const char* name : {"BOMB.ZIP", "DEAF.ZIP", "GOOD.ZIP", "HANG.ZIP", "KILLED.ZIP"}) {
    area.File(name, 10);
    list += std::string(name) + " Old text\r\n";
  }
  area.List(list);
  const auto start = std::chrono::steady_clock::now();
  area.Read();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

  std::vector<std::string> texts;
  for (const auto& entry : area.lists().entries) texts.push_back(TestArea::TextOf(*entry));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "BOMB.ZIP     Old text\r\n", "DEAF.ZIP     Old text\r\n",
                       "GOOD.ZIP     Good one\r\n", "HANG.ZIP     Old text\r\n",
                       "KILLED.ZIP   Old text\r\n"}));
  for (const char* line :
       {"* FILE_ID.DIZ import failed: the archiver wrote a file past 16 KB",
        "* FILE_ID.DIZ import failed: the archiver left a FILE_ID.DIZ of 16384 bytes",
        "* FILE_ID.DIZ import failed: the archiver ran longer than 300 ms",
        "* FILE_ID.DIZ import failed: the archiver was ended by signal 9",
        "# \xC3\xC4" "File HANG.ZIP", "$ FILE_ID.DIZ imported"})
    EXPECT_TRUE(LogHasLine(line)) << line;
  EXPECT_FALSE(fs::exists(home / "FILE_ID.DIZ"));
}

}  // namespace
