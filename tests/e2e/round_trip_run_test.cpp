// FILES.BBS round trips run by the real tabulon: a list made of the shapes real areas hold goes
// through two rewrites and one -I. The second rewrite changes no byte, and no word of any
// description is lost on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "archive_test_util.h"
#include "e2e/rewrite_test_util.h"

namespace {

namespace fs = std::filesystem;

const std::string k31(31, ' ');

// The words of the descriptions: every word of the list except the name that starts an entry
// line (a name may be written anew, with another case or path). Continuation lines start with
// a blank, a TAB or a '+'.
std::multiset<std::string> DescriptionWords(const std::string& list) {
  std::multiset<std::string> words;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string word;
    if (!line.empty() && std::string_view(" \t+").find(line[0]) == std::string_view::npos)
      in >> word;
    while (in >> word) words.insert(word);
  }
  return words;
}

// Runs tabulon with the arguments and returns the area's FILES.BBS afterwards.
std::string RunAndRead(const SmallBase& base, const std::vector<std::string>& args,
                       const std::string& what) {
  RunResult r = base.Run(args);
  EXPECT_EQ(r.exit_code, 0) << what << r.out << r.err;
  return base.Read("FILES/FILES.BBS");
}

// Continuation lines of `count` lines of text, indented by `indent` blanks.
std::string Lines(int count, std::size_t indent, const std::string& text) {
  std::string out;
  for (int i = 0; i < count; ++i) out += std::string(indent, ' ') + text + std::to_string(i) + "\r\n";
  return out;
}

TEST(RoundTripRun, EveryShapeOfARealListSurvivesRewritesAndImport) {
  std::string words;
  for (int i = 0; words.size() < 40000; ++i) words += "word" + std::to_string(i) + " ";
  const std::string grow =
      Lines(100, 1, "A continuation line of sixty-six characters that is re-flowed, n");
  const std::string huge = Lines(180, 31, "a continuation line of some forty chars ");
  const std::string list =
      // A 12-character name with two blanks.
      "TWOBLANK.ZIP  12/16/2010 08:17 PM  6005 Bytes\r\n"
      // "+" lines: the marker, a doubled "+", a box.
      "PLUS.ZIP     Startup\r\n"
      "++LoadIT Realtime Startup Editor++\r\n"
      "   indented line\r\n"
      "+ marked line\r\n"
      "BOX.ZIP      A boxed description\r\n"
      "             +-------------+\r\n"
      "             | inside box  |\r\n"
      "             +-------------+\r\n"
      // TABs between name and description and in front of a continuation line.
      "TABS.ZIP\tTabbed description\r\n"
      "\tsecond line behind a TAB\r\n"
      "FAR.ZIP                  far right description\r\n"
      // The description below the name.
      "BELOW.ZIP\r\n"
      "             The description below the name\r\n"
      // Grows past 8191 bytes when it is re-indented and re-flowed.
      "GROW.ZIP     Grows when re-indented\r\n" + grow +
      // Over 8191 bytes as it stands.
      "HUGE.ZIP     Huge entry\r\n" + huge +
      // A line of 40 KB.
      "LONGLINE.ZIP " + words + "\r\n";
  ASSERT_GT(list.size(), 60000u);

  SmallBase base;
  base.Config("FILELIST SHOWN.TXT ALL Shown\r\n  AREAHEADER AH.TPL\r\nEND FILELIST\r\n");
  base.Write("AH.TPL", "@FORMAT(@FILENAME @FILEDESC(31,79,0,,))\r\n");
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  for (const char* name : {"TWOBLANK.ZIP", "PLUS.ZIP", "BOX.ZIP", "TABS.ZIP", "FAR.ZIP",
                           "BELOW.ZIP", "GROW.ZIP", "HUGE.ZIP", "LONGLINE.ZIP"})
    base.File(std::string("FILES/") + name, name, "2020-01-02");
  base.Write("FILES/FILES.BBS", list);
  const std::multiset<std::string> all_words = DescriptionWords(list);
  const std::string once = RunAndRead(base, {}, "first rewrite");
  EXPECT_EQ(DescriptionWords(once), all_words);
  // The description of a name that needs two blanks starts at its first word.
  EXPECT_TRUE(Has(once, "TWOBLANK.ZIP 12/16/2010 08:17 PM  6005 Bytes\r\n")) << once;
  // Every "+" stays, a box keeps its corners.
  EXPECT_TRUE(Has(once, "PLUS.ZIP     Startup\r\n" + k31 + "++LoadIT Realtime Startup Editor++\r\n" +
                            k31 + "indented line\r\n" + k31 + "+ marked line\r\n"))
      << once;
  EXPECT_TRUE(Has(once, "BOX.ZIP      A boxed description\r\n" + k31 + "+-------------+\r\n" +
                            k31 + "| inside box  |\r\n" + k31 + "+-------------+\r\n"))
      << once;
  // Entries that would pass 8191 bytes, and those that do, stay as they were read.
  EXPECT_TRUE(Has(once, "GROW.ZIP     Grows when re-indented\r\n" + grow));
  EXPECT_TRUE(Has(once, "HUGE.ZIP     Huge entry\r\n" + huge));
  EXPECT_TRUE(Has(once, "LONGLINE.ZIP " + words + "\r\n"));
  // The list shows the first 8191 bytes of the long ones.
  EXPECT_TRUE(Has(base.Log(), "Description to long (")) << base.Log();
  const std::size_t late = words.find(' ', 9000) + 1;
  const std::multiset<std::string> shown = DescriptionWords(base.Read("SHOWN.TXT"));
  EXPECT_EQ(shown.count("word10"), 1u);
  EXPECT_EQ(shown.count(words.substr(late, words.find(' ', late) - late)), 0u);

  EXPECT_EQ(RunAndRead(base, {}, "second rewrite"), once);
  const std::string imported = RunAndRead(base, {"-I"}, "-I");
  EXPECT_EQ(DescriptionWords(imported), all_words) << imported;
  EXPECT_EQ(RunAndRead(base, {}, "rewrite after -I"), imported);
}

// Path entries (below a relative download directory) and long file names, through two
// rewrites and -I.
TEST(RoundTripRun, PathEntriesAndLongNamesSurviveRewritesAndImport) {
  const std::string list =
      "sub/inner.zip  Inner file in a folder\r\n"
      "longfilename_v2.zip  A long-named upload\r\n"
      "                     with a continuation line\r\n"
      "PLAIN.ZIP    A plain entry\r\n";
  SmallBase base;
  base.Config("");
  base.Areas(SmallBase::Area("UTIL", "FILES\\TB"));
  base.File("FILES/TB/sub/inner.zip", "inner", "2020-01-02");
  base.File("FILES/TB/longfilename_v2.zip", "long", "2020-01-02");
  base.File("FILES/TB/PLAIN.ZIP", "plain", "2020-01-02");
  base.Write("FILES/TB/FILES.BBS", list);
  const std::multiset<std::string> words = DescriptionWords(list);
  std::string runs[4];
  const std::vector<std::string> args[4] = {{}, {}, {"-I"}, {}};
  for (int i = 0; i < 4; ++i) {
    RunResult r = base.Run(args[i]);
    ASSERT_EQ(r.exit_code, 0) << i << r.out << r.err;
    runs[i] = base.Read("FILES/TB/FILES.BBS");
    EXPECT_EQ(DescriptionWords(runs[i]), words) << "run " << i << "\n" << runs[i];
  }
  EXPECT_EQ(runs[1], runs[0]);
  EXPECT_EQ(runs[3], runs[2]);
  EXPECT_TRUE(Has(runs[1], "sub/inner.zip")) << runs[1];
  EXPECT_TRUE(Has(runs[1], "longfilename_v2.zip")) << runs[1];
}

// A FILE_ID.DIZ that grows past 8191 bytes when it is laid out (a CR before every LF, every line
// indented to the description column) is kept whole in FILES.BBS, and the next run cuts nothing.
TEST(RoundTripRun, ALargeImportedDizIsKeptWholeAndNotCutLater) {
  std::string diz;
  for (int i = 0; diz.size() < 8000; ++i) diz += "Line " + std::to_string(i) + " of a long DIZ\n";
  SmallBase base;
  base.Config("ARCHIVER ZIP\r\n  IDENT 0,504B0304\r\n  EXTENSION ZIP\r\n"
              "  EXTRACT unzip -o -j -C %A %F -d %P\r\nEND ARCHIVER\r\n");
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  const fs::path work = base.Path("PACK");
  fs::create_directories(work);
  fs::create_directories(base.Path("FILES"));
  WriteFileBytes(work / "FILE_ID.DIZ", diz);
  ASSERT_TRUE(RunTool("cd '" + work.string() + "' && zip -q '" +
                      base.Path("FILES/BIG.ZIP").string() + "' FILE_ID.DIZ"));
  fs::remove_all(work);
  base.Write("FILES/FILES.BBS", "BIG.ZIP      Old text\r\n");

  const std::string imported = RunAndRead(base, {"-I"}, "-I");
  EXPECT_GT(imported.size(), 8191u);
  std::multiset<std::string> want;
  std::istringstream in(diz);
  for (std::string word; in >> word;) want.insert(word);
  EXPECT_EQ(DescriptionWords(imported), want);
  EXPECT_EQ(RunAndRead(base, {}, "rewrite"), imported);
}

}  // namespace
