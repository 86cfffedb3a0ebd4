// The ARCHIVER blocks of the sample configuration with Debian's archivers: each recognises the
// archives its tool makes and its EXTRACT command takes FILE_ID.DIZ out into the program's
// directory, whatever case the archive stores the name in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "archive_test_util.h"
#include "config/config_test_util.h"
#include "foundation/idle_time.h"
#include "foundation/text_search.h"
#include "interchange/run_program.h"
#include "services/file_operations.h"
#include "support/fresh_context.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(TABULON_FIXTURES) / ".." / ".." / "examples";

// Feeds the ARCHIVER blocks of the sample configuration to the reader.
void ReadExampleArchivers() {
  std::ifstream in(kExamples / "TABULON.CFG");
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const std::size_t start = line.find_first_not_of(' ');
    const std::string text = start == std::string::npos ? "" : line.substr(start);
    if (text.rfind("ARCHIVER ", 0) == 0) inside = true;
    if (inside) {
      ASSERT_EQ(LineCode(text), 0) << text;
    }
    if (text == "END ARCHIVER") inside = false;
  }
}

// The FILE_ID.DIZ in the program's directory, in whatever case it came out.
std::string ExtractedDiz(const fs::path& home) {
  for (const auto& entry : fs::directory_iterator(home))
    if (UpperCaseStr(entry.path().filename().string()) == "FILE_ID.DIZ")
      return ReadFileBytes(entry.path());
  return "";
}

TEST(ExampleArchivers, RecogniseAndExtractWithTheRealTools) {
  TempDir dir;
  FreshConfiguration();
  ReadExampleArchivers();
  ASSERT_EQ(TestSettings().archiver_list.size(), 4u);
  fs::create_directories(dir.path() / "home");
  fs::create_directories(dir.path() / "Files");
  TestSettings().program_place = {UpperCaseStr((dir.path() / "home").string()) + "\\",
                                  (dir.path() / "home").string() + "/"};
  const std::string diz = "An archived description\r\n";

  struct Case {
    const char* archiver;
    const char* stored;  // the member's name as the archive holds it
    const char* make;    // the tool's command (empty: the hand-made LZH)
    const char* archive;
  } cases[] = {
      {"ZIP", "file_id.diz", "zip -q -j ../Files/lower.zip file_id.diz", "FILES\\LOWER.ZIP"},
      {"ZIP", "FILE_ID.DIZ", "zip -q -j ../Files/upper.zip FILE_ID.DIZ", "FILES\\UPPER.ZIP"},
      {"ARJ", "file_id.diz", "arj a -y -e ../Files/lower.arj file_id.diz", "FILES\\LOWER.ARJ"},
      {"ARJ", "FILE_ID.DIZ", "arj a -y -e ../Files/upper.arj FILE_ID.DIZ", "FILES\\UPPER.ARJ"},
      {"7Z", "file_id.diz", "7z a -y ../Files/lower.7z file_id.diz", "FILES\\LOWER.7Z"},
      {"7Z", "FILE_ID.DIZ", "7z a -y ../Files/upper.7z FILE_ID.DIZ", "FILES\\UPPER.7Z"},
      {"LZH", "FILE_ID.DIZ", "", "FILES\\UPPER.LZH"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir.path() / "pack");
    fs::create_directories(dir.path() / "pack");
    WriteFileBytes(dir.path() / "pack" / c.stored, diz);
    if (*c.make) {
      ASSERT_TRUE(RunTool("cd " + (dir.path() / "pack").string() + " && " + c.make))
          << c.make << ": the tool is needed";
    } else {
      WriteFileBytes(dir.path() / "Files" / "UPPER.LZH",
                     MakeLzh0({{c.stored, diz}, {"OTHER.TXT", "other"}}));
    }
    uint32_t stamp = 0;
    const ArchiverRec* found = DetectArchiver(TestSettings().archiver_list, c.archive, stamp);
    ASSERT_NE(found, nullptr) << c.archive;
    EXPECT_EQ(found->name, c.archiver) << c.archive;
    for (const auto& entry : fs::directory_iterator(dir.path() / "home")) fs::remove(entry);
    IdleTime idle;
    EXPECT_EQ(RunArchiverCommand(TestSettings(), idle, found->extract_command, "Importing ", c.archive,
                                 "FILE_ID.DIZ"),
              0)
        << c.archive;
    EXPECT_EQ(ExtractedDiz(dir.path() / "home"), diz) << c.archive;
  }

  // The sample archives are real: PACKDEMO.ZIP holds a FILE_ID.DIZ, TINYED.ZIP is a zip too.
  for (const auto& entry : fs::directory_iterator(dir.path() / "home")) fs::remove(entry);
  const std::string packdemo = (kExamples / "FILES" / "ARCHIVE" / "PACKDEMO.ZIP").string();
  uint32_t stamp = 0;
  ASSERT_NE(DetectArchiver(TestSettings().archiver_list, packdemo, stamp), nullptr);
  EXPECT_EQ(DetectArchiver(TestSettings().archiver_list, packdemo, stamp)->name, "ZIP");
  IdleTime idle;
  EXPECT_EQ(RunArchiverCommand(TestSettings(), idle, DetectArchiver(TestSettings().archiver_list, packdemo, stamp)->extract_command, kNoTitle,
                               packdemo, "FILE_ID.DIZ"),
            0);
  EXPECT_NE(ExtractedDiz(dir.path() / "home").find("PACKDEMO"), std::string::npos);
  ASSERT_TRUE(RunTool("unzip -tq " + (kExamples / "FILES" / "EDITORS" / "TINYED.ZIP").string()));
}

}  // namespace
