#include "filebase/ftp_index.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "foundation/settings.h"
#include "support/fresh_context.h"
#include "template/entry_writer.h"
#include "template/files_bbs_line.h"
#include "template/template_context.h"

namespace {

// The entry joined for the index, read back as the index's layout reads it: the description
// from where that parse finds it to the line end, and the download counter it finds.
struct ReadBack {
  std::string text;
  std::string desc;
  std::string counter;
};
ReadBack JoinAndReadBack(const std::string& entry, const Settings& settings, JoinBuffers& join,
                         std::string& work) {
  ReadBack back{entry, {}, {}};
  JoinEntryForIndex(back.text, settings, join, work);
  std::string parsed = back.text;
  TemplateContext ctx(settings);
  ctx.output.ftp_index = true;
  BbsLineTexts texts;
  const std::size_t start = ParseFilesBbsLine(parsed, true, ctx, texts);
  back.desc = parsed.substr(std::min(start, parsed.size()));
  while (!back.desc.empty() && (back.desc.back() == '\r' || back.desc.back() == '\n'))
    back.desc.pop_back();
  back.counter = texts.dl_counter;
  return back;
}

// Every word of the joined description is where the layout's parse of the line looks for the
// description, wherever the description started: on the entry line, below it, behind fields,
// behind filler; whatever its first word looks like. The common entries, whose joined line
// reads right as it is, stay as the join made them, byte for byte.
TEST(FtpIndex, JoinedEntryReadsBackWithEveryWordOfItsDescription) {
  const std::string col(29, ' ');
  struct Case {
    std::string entry;
    std::string counter;  // DLCOUNTER
    std::string desc;     // the description the parse finds
    std::string dl;       // and the download counter
    bool as_joined;       // the text stays as the join made it
  };
  const std::vector<Case> cases = {
      {"A.ZIP one\r\n" + col + "two\r\n", "", "one two", "", true},
      {"A.ZIP 1234 01-01-90 one line\r\n", "", "one line", "", true},
      {"A.ZIP 1234 01-01-90 first\r\n  second\r\n", "", "first second", "", true},
      {"A.ZIP  3D viewer\r\n  and more\r\n", "", "3D viewer and more", "", false},
      {"A.ZIP\r\n  -----\r\n", "", "", "", true},
      // Below the entry line: the first word was read as part of the name.
      {"EMPTY2.ZIP\r\n" + col + "only a continuation\r\n", "", "only a continuation", "", false},
      {"SUB\\P.ZIP\r\n  below a path\r\n", "", "below a path", "", false},
      {"FULLNAME.ZIP\r\n  below\r\n", "", "below", "", false},
      // Behind a size and a date: the first word was read as part of the date.
      {"SIZE.ZIP     1234 01-01-90\r\n  sized below\r\n", "", "sized below", "", false},
      // Behind flags: their letters ran on into the first word.
      {"FLAG.ZIP     /b\r\n  tools below\r\n", "", "tools below", "", false},
      // First words that look like fields were read as fields.
      {"NUM.ZIP\r\n  1234 01-01-90 numbers below\r\n", "", "1234 01-01-90 numbers below", "",
       false},
      {"SPLIT.ZIP    1234\r\n  01-01-90 split\r\n", "", "1234 01-01-90 split", "", false},
      {"DASH.ZIP     - 1234 01-01-90 after filler\r\n  more\r\n", "",
       "1234 01-01-90 after filler more", "", false},
      {"SLASH.ZIP\r\n  /bin tools\r\n", "", "/bin tools", "", false},
      // With download counters: the head's counter stays the counter, a counter-like first
      // word below the entry line stays a word; without a counter the template stands.
      {"CNT.ZIP      [05]\r\n  counted below\r\n", "[00]", "counted below", "[05] ", false},
      {"CNT.ZIP\r\n  [05] text\r\n", "[00]", "[05] text", "[00] ", false},
      {"CNT.ZIP      [05] one\r\n  two\r\n", "[00]", "one two", "[05] ", true},
      {"CNT.ZIP\r\n  /b text\r\n", "<-->", "/b text", "<--> ", false},
  };
  JoinBuffers join;
  std::string work;
  for (bool reversed : {false, true}) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[reversed ? cases.size() - 1 - i : i];
      Settings settings = TestSettings();
      settings.dl_counter_template = c.counter;
      const ReadBack back = JoinAndReadBack(c.entry, settings, join, work);
      EXPECT_EQ(back.desc, c.desc) << c.entry << "\njoined: " << back.text;
      EXPECT_EQ(back.counter, c.dl) << c.entry;
      std::string joined = c.entry;
      JoinDescriptionLines(joined, std::numeric_limits<std::size_t>::max(), settings);
      if (c.as_joined) {
        EXPECT_EQ(back.text, joined) << c.entry;
      }
    }
  }
}

}  // namespace
