/*
 * Checks control-file handling from single words up to a whole pass over a directory. The early
 * tests call the word reader, the two name checks and the description wrapper directly on strings.
 * The later ones write real files into a temporary directory, because the translation lookup and
 * the control pass open them by relative DOS names.
 */
#include "interchange/ktx_control.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/area_records.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "test_util.h"

namespace {

TEST(KtxControl, ControlWordsStopAtTheirLine) {
  const std::string buffer = "del  a.zip\r\nMOVE\nX";
  const auto size = static_cast<uint32_t>(buffer.size());
  uint32_t pos = 0;
  // The position ends behind the blanks that follow a word, so both spaces are consumed and it
  // lands on offset 5, the "a".
  EXPECT_EQ(NextControlWord(buffer, pos, size), "DEL");
  EXPECT_EQ(pos, 5u);
  EXPECT_EQ(NextControlWord(buffer, pos, size), "A.ZIP");
  EXPECT_EQ(pos, 10u);
  EXPECT_EQ(NextControlWord(buffer, pos, size), "");  // the line has no more words
  EXPECT_EQ(pos, 10u);
  // The reader stays on the CR at 10, so the caller has to step over CR LF itself to reach the
  // next line.
  pos = 12;
  EXPECT_EQ(NextControlWord(buffer, pos, size), "MOVE");
  EXPECT_EQ(pos, 16u);
}

// At most eight characters, then optionally one dot and up to three more: nine before the dot or
// four behind it fail.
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

// Dots turn into backslashes. An empty result means refused, whereas an empty name is accepted and
// gives a lone backslash.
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
  std::string hard = "ABCDEFGHIJ\r\n";
  WrapDescriptionText(hard, 5);
  EXPECT_EQ(hard, "ABCDE\r\nFGHIJ\r\n");
  std::string words = "one two, three-four\r\n";
  WrapDescriptionText(words, 10);
  // The cut falls at 9, behind the blank, since a hard cut at 10 would split "three"; the
  // remaining ten characters just fit.
  EXPECT_EQ(words, "one two, \r\nthree-four\r\n");
}

TEST(KtxControl, EmptyTranslationFileEnds252) {
  TempDir dir;
  WriteFileBytes(dir.path() / "TRANS.TXT", "");
  KtxTranslation translation;
  try {
    KtxAreaNameMatches(translation, "TRANS.TXT", "A", "A");
    FAIL() << "no halt";
  } catch (const RunHalt& halt) {
    EXPECT_EQ(halt.code, 252);
    EXPECT_EQ(::Run().error_context_text, "TRANS.TXT");
  }
}

// The pass hands back the area and division its last command named, a refused one too (the
// run goes on from there); an area that does not exist leaves the place as it was.
TEST(KtxControl, PassReturnsThePlaceItsLastCommandNamed) {
  DivisionRec outer, net;
  AreaRec one, two, cd;
  one.tag = "ONE";
  one.download_dir = "ONE\\";
  two.tag = "TWO";
  two.download_dir = "TWO\\";
  cd.tag = "CDA";
  cd.download_dir = "CDA\\";
  cd.type = kAreaTypeCd;
  // Two linked divisions: outer holds ONE and CDA, net holds TWO. Results are compared by address,
  // so these records must outlive the pass.
  outer.areas = &one;
  one.next = &cd;
  outer.next = &net;
  net.tag = "NET";
  net.areas = &two;
  const struct {
    const char* ctl;
    const AreaRec* area;  // nullptr: no place
    const DivisionRec* division;
  } cases[] = {
      {"NOTE nothing to do\r\n", nullptr, nullptr},
      {"DEL A.ZIP NOSUCH\r\n", nullptr, nullptr},
      {"DEL A.ZIP ONE\r\n", &one, &outer},
      {"MOVE A.ZIP NET.TWO ONE\r\n", &two, &net},
      {"DEL A.ZIP NET.TWO\r\nDEL A.ZIP NOSUCH\r\n", &two, &net},
      {"DEL A.ZIP NET.TWO\r\nDEL A.ZIP CDA\r\n", &cd, &outer},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFileBytes(dir.path() / "CTL" / "JOB.CTL", c.ctl);
    Settings cfg;
    cfg.ktx_control_dir = "CTL\\";
    const std::optional<AreaContext> place = ProcessKtxControlDir(cfg, &outer);
    EXPECT_EQ(place.has_value(), c.area != nullptr) << c.ctl;
    // EXPECT_EQ does not stop the test, so an empty optional must be skipped before it is
    // dereferenced.
    if (!place) continue;
    EXPECT_EQ(place->area, c.area) << c.ctl;
    EXPECT_EQ(place->division, c.division) << c.ctl;
  }
}

}  // namespace
