#include "template/files_bbs_line.h"

#include <gtest/gtest.h>

#include "foundation/file_base_state.h"
#include "foundation/file_entry.h"
#include "foundation/settings.h"
#include "support/fresh_context.h"
#include "template/template_context.h"

namespace {

struct LineCase {
  const char* line;
  const char* current_name;  // the file name of the context's entry
  const char* counter_template;
  const char* description;   // the text from the description position to the line end
  const char* counter;       // the download-counter text
  const char* name_column;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.line; }

class LineParse : public ::testing::TestWithParam<LineCase> {};

// The prefix heuristics (size and date, flags, counter in front of a description) are those the
// stored lists rely on, including the text they swallow.
TEST_P(LineParse, DescriptionStartsBehindTheFields) {
  const LineCase& c = GetParam();
  TestSettings().dl_counter_template = c.counter_template;
  FileEntryRec current;
  current.file_name = c.current_name;
  TemplateContext ctx(TestSettings());
  ctx.entry = &current;
  BbsLineTexts texts;
  std::string entry = std::string(c.line) + "\r\n";
  const std::size_t pos = ParseFilesBbsLine(entry, true, ctx, texts);
  EXPECT_EQ(entry.substr(pos, entry.find('\r', pos) - pos), c.description);
  EXPECT_EQ(texts.dl_counter, c.counter);
  EXPECT_EQ(texts.name_column, c.name_column);
}

INSTANTIATE_TEST_SUITE_P(
    Heuristics, LineParse,
    ::testing::Values(
        LineCase{"FOO.ZIP      123456 05-30-99 Fine tool", "FOO.ZIP", "", "Fine tool", "",
                 "FOO.ZIP     "},
        LineCase{"FOO.ZIP  /tb [03] Fine tool", "FOO.ZIP", "[00]", "Fine tool", "[03] ",
                 "FOO.ZIP     "},
        LineCase{"FOO.ZIP      Fine tool", "FOO.ZIP", "[00]", "Fine tool", "[00] ",
                 "FOO.ZIP     "},
        LineCase{"FOO.ZIP 12 Fine", "FOO.ZIP", "", "12 Fine", "", "FOO.ZIP     "},
        LineCase{"FOO.ZIP 1234 30.05.1999 tool", "FOO.ZIP", "", "tool", "", "FOO.ZIP     "},
        LineCase{"FOO.ZIP /bbs tools", "FOO.ZIP", "", "s tools", "", "FOO.ZIP     "},
        LineCase{"FOO.ZIP 2 1999 tax forms", "FOO.ZIP", "", "tax forms", "", "FOO.ZIP     "},
        LineCase{"*.ZIP Great tool", "FOOBAR.ZIP", "", "Great tool", "", "*.ZIP       "},
        // Blanks reach one column past the name column; a description that follows the name
        // column starts at its first character that is no blank.
        LineCase{"4btmutil.zip  12/16/2010 08:17 PM  6005 Bytes", "4BTMUTIL.ZIP", "",
                 "12/16/2010 08:17 PM  6005 Bytes", "", "4btmutil.zip"},
        LineCase{"4btmutil.zi  12/16/2010 08:17 PM", "4BTMUTIL.ZI", "", "12/16/2010 08:17 PM",
                 "", "4btmutil.zi "},
        LineCase{"FOO.ZIP       two blanks", "FOO.ZIP", "", "two blanks", "", "FOO.ZIP     "},
        LineCase{"FOO.ZIP              far right", "FOO.ZIP", "", "far right", "",
                 "FOO.ZIP     "},
        LineCase{"LONGNAME.ZIP\t\t\tTABs", "LONGNAME.ZIP", "", "TABs", "", "LONGNAME.ZIP"},
        // Behind fields one blank separates: the rest is the description's.
        LineCase{"FOO.ZIP [01]   counter", "FOO.ZIP", "[00]", "  counter", "[01] ", "FOO.ZIP     "},
        LineCase{"SUB\\FOO.ZIP desc", "FOO.ZIP", "", "desc", "", "SUB\\FOO.ZIP     "},
        LineCase{"FOO.ZIP [1 2] [00 x", "FOO.ZIP", "[00]", "[00 x", "[1 2] ", "FOO.ZIP     "},
        // A TAB separates the fields like a blank.
        LineCase{"FOO.ZIP\tFine tool", "FOO.ZIP", "", "Fine tool", "", "FOO.ZIP     "},
        LineCase{"FOO.ZIP\t123456\t05-30-99\tFine tool", "FOO.ZIP", "[00]", "Fine tool", "[00] ",
                 "FOO.ZIP     "}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

TEST(FilesBbsLine, NormalisationRemovesColourGroupsAndControlBytes) {
  std::string entry = std::string("A.ZIP \x16\x01\x10\x9E" "Hi\xFFthere\x16\x05\r\n  x\ty\r\n\r\n");
  BbsLineTexts texts;
  ParseFilesBbsLine(entry, true, TemplateContext(TestSettings()), texts);
  EXPECT_EQ(entry, "A.ZIP Hi there  \r\n  x\ty\r\n");
}

// A byte to be made a blank is found wherever it stands in a long text (texts are looked at
// several bytes at a time), and bytes that stay (TAB, line breaks, high characters, the bytes
// next to the ones tested for) stay wherever they stand.
TEST(FilesBbsLine, NormalisationFindsEveryByteToBlankAtAnyPlace) {
  const struct {
    char byte;
    bool blanked;
  } cases[] = {{'\x01', true},  {'\x1F', true},  {'\x00', true},  {'\xFF', true},
               {'\x08', true},  {'\x0B', true},  {'\x0C', true},  {'\x0E', true},
               {'\t', false},   {'\r', false},   {'\n', false},   {' ', false},
               {'!', false},    {'\x7F', false}, {'\x80', false}, {'\xFE', false},
               {'\xA0', false}};
  // Texts shorter than sixteen bytes, and longer than four times sixteen.
  for (const std::size_t length : {3, 40, 150}) {
    const std::string filler = "DESC.ZIP " + std::string(length, 'x');
    for (const auto& c : cases) {
      for (std::size_t at = 9; at < filler.size(); ++at) {
        const bool line_break = c.byte == '\r' || c.byte == '\n';
        if (line_break && at + 1 == filler.size()) continue;  // a trailing break is cut
        std::string entry = filler;
        entry[at] = c.byte;
        std::string expected = entry + "\r\n";
        if (c.blanked) expected[at] = ' ';
        NormaliseEntryText(entry);
        EXPECT_EQ(entry, expected) << "byte " << int(static_cast<unsigned char>(c.byte)) << " at "
                                   << at;
      }
    }
  }
}

TEST(FilesBbsLine, EmptyDescriptionGivesTheNoDescriptionText) {
  TestSettings().no_description_text = "No <desc>";
  std::string entry = "A.ZIP\r\n";
  BbsLineTexts texts;
  ParseFilesBbsLine(entry, true, TemplateContext(TestSettings()), texts);
  EXPECT_EQ(texts.short_desc, "No <desc>");
  entry = "A.ZIP " + std::string(60, 'd') + "\r\n";
  ParseFilesBbsLine(entry, true, TemplateContext(TestSettings()), texts);
  EXPECT_EQ(texts.short_desc, std::string(48, 'd'));
}

TEST(FilesBbsLine, SizeAndDateThroughAPicture) {
  int32_t size = 0;
  uint32_t stamp = 0;
  const std::string mmddyy = "\x02\x02-\x01\x01-\x03\x03";
  std::string line = "FOO.ZIP      123456 05-30-99 Fine tool";
  EXPECT_EQ(ParseSizeAndDate(line, 7, size, stamp, mmddyy), 28u);
  EXPECT_EQ(size, 123456);
  EXPECT_EQ(stamp, (uint32_t{19} << 9 | 5 << 5 | 30) << 16);
  EXPECT_EQ(ParseSizeAndDate("FOO.ZIP 12 Fine", 7, size, stamp, ""), 7u);
  EXPECT_EQ(size, 0);
}

TEST(FilesBbsLine, DateByMask) {
  struct Case {
    std::string picture, text;
    uint16_t date;
  } cases[] = {
      {"\x01\x01.\x02\x02.\x03\x03\x03\x03", "30.05.1999", 19 << 9 | 5 << 5 | 30},
      {"\x01\x01.\x02\x02.\x03\x03", "01.01.05", 25 << 9 | 1 << 5 | 1},
      {"\x01\x01.\x02\x02.\x03\x03", "01.01.80", 0 << 9 | 1 << 5 | 1},
      {"\x01\x01.\x02\x02.\x03\x03\x03\x03", "30.05.19", 0},  // the year lies beyond the text
      {"\x01\x01.\x02\x02.\x03\x03", "32.01.99", 0},
      {"\x01\x01.\x02\x02.\x03\x03", "01.13.99", 0},
      {"\x01\x01.\x02\x02", "01.01", 0},                      // no year field
      {"\x01\x01.\x02\x02.\x03\x03", "0a.01.99", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDateByMask(c.picture, c.text), c.date) << c.text;
}

}  // namespace
