#include "interchange/ktx_control.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "test_util.h"

namespace {

TEST(KtxControl, ControlWordsStopAtTheirLine) {
  const std::string buffer = "del  a.zip\r\nMOVE\nX";
  const auto size = static_cast<uint32_t>(buffer.size());
  uint32_t pos = 0;
  EXPECT_EQ(NextControlWord(buffer, pos, size), "DEL");
  EXPECT_EQ(pos, 5u);
  EXPECT_EQ(NextControlWord(buffer, pos, size), "A.ZIP");
  EXPECT_EQ(pos, 10u);
  EXPECT_EQ(NextControlWord(buffer, pos, size), "");  // the line has no more words
  EXPECT_EQ(pos, 10u);
  pos = 12;
  EXPECT_EQ(NextControlWord(buffer, pos, size), "MOVE");
  EXPECT_EQ(pos, 16u);
}

TEST(KtxControl, FileWordsAreBareDosNames) {
  const struct {
    const char* word;
    bool ok;
  } cases[] = {
      {"A.ZIP", true},     {"ABCDEFGH.TXT", true}, {"NOEXT", true},      {"ABCDEFGHI.ZIP", false},
      {"A.ZIPX", false},   {"..\\X", false},       {"../X", false},      {"C:X.ZIP", false},
      {"*.*", false},      {"A?.ZIP", false},      {".", false},         {"..", false},
      {"", false},         {".ZIP", false},        {"A.B.C", false},     {"A\x01.ZIP", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBareDosFileName(c.word), c.ok) << c.word;
}

TEST(KtxControl, AreaNamesBecomeDirectoriesOnlyWhenSafe) {
  const struct {
    const char* name;
    const char* subdir;
  } cases[] = {
      {"NET.NEW", "NET\\NEW\\"}, {"ONE", "ONE\\"}, {"", "\\"},      {"..", ""},
      {"X..Y", ""},              {".A", ""},      {"A/B", ""},      {"A\\..", ""},
      {"C:", ""},                {"A*", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AreaNameToSubdir(c.name), c.subdir) << c.name;
}

TEST(KtxControl, WrapCutsBehindTokensOrHard) {
  Cfg().ktx_desc_width = 5;
  std::string hard = "ABCDEFGHIJ\r\n";
  WrapDescriptionText(hard);
  EXPECT_EQ(hard, "ABCDE\r\nFGHIJ\r\n");
  Cfg().ktx_desc_width = 10;
  std::string words = "one two, three-four\r\n";
  WrapDescriptionText(words);
  EXPECT_EQ(words, "one two, \r\nthree-four\r\n");
}

TEST(KtxControl, EmptyTranslationFileEnds252) {
  TempDir dir;
  WriteFileBytes(dir.path() / "TRANS.TXT", "");
  Cfg().ktx_area_trans_file = "TRANS.TXT";
  try {
    KtxAreaNameMatches("A", "A");
    FAIL() << "no halt";
  } catch (const RunHalt& halt) {
    EXPECT_EQ(halt.code, 252);
    EXPECT_EQ(::Run().error_context_text, "TRANS.TXT");
  }
  CloseKtxTranslation();
}

}  // namespace
