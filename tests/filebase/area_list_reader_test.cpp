/*
 * Checks how the text of a FILES.BBS list and the files on disk are turned into entries, kept in
 * file order and in name order, with their texts in a store. A test creates files and a list in a
 * TestArea, adjusts TestSettings() or the area's hooks, calls Read(), and then compares the
 * entries, the stored texts, the captured log and the run state. Setup has to come before Read(),
 * which does the work in one go. Many checks compare stored text with the list byte for byte,
 * because a later rewrite of the list depends on nothing being lost.
 */
#include "filebase/area_list_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "filebase/area_test_util.h"
#include "foundation/xattr_test_util.h"
#include "support/fresh_context.h"
#include "template/template_file.h"

namespace {

using Files = std::vector<std::pair<std::string, std::size_t>>;

// One list with its expected result. In the two order strings, NAME:size is a file entry (size 0
// when it is offline), (NAME) a comment run and [NAME] a line kept as it is, both with the name of
// the file they are attached to. Empty brackets mean attached to no file.
struct ListCase {
  const char* title;
  Files files;
  std::string list;
  std::string file_order;  // TestArea::Names of the entries in file order
  std::string name_order;  // and in name order
  std::vector<std::string> logs;  // lines the log must hold
};

// GoogleTest finds this overload by its name and prints the title for a failing case instead of
// the bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.title; }

class ReaderTable : public ::testing::TestWithParam<ListCase> {};

// Both orders come from the same read. The log lines are searched for one by one, so a case need
// not list other lines the read may have logged.
TEST_P(ReaderTable, EntriesInFileAndNameOrder) {
  TestArea area;
  for (const auto& [name, size] : GetParam().files) area.File(name, size);
  area.List(GetParam().list);
  area.Read();
  EXPECT_EQ(TestArea::Names(area.FileOrder()), GetParam().file_order);
  EXPECT_EQ(TestArea::Names(area.lists().name_order), GetParam().name_order);
  for (const std::string& line : GetParam().logs)
    EXPECT_NE(std::find(CapturedLog().begin(), CapturedLog().end(), line), CapturedLog().end()) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ReaderTable,
    ::testing::Values(
        ListCase{"header skip up to the last header line end",
                 {{"A.ZIP", 5}, {"B.ZIP", 3}},
                 "HEADER.ZIP one\x16\x05\r\nB.ZIP two\x16\x05\r\nA.ZIP desc\r\n",
                 "A.ZIP:5", "A.ZIP:5", {}},
        ListCase{"a line ending in 6% is no header end",
                 {{"A.ZIP", 5}, {"B.ZIP", 3}},
                 "B.ZIP tax 6%\r\nA.ZIP desc\r\n",
                 "B.ZIP:3 A.ZIP:5", "A.ZIP:5 B.ZIP:3", {}},
        ListCase{"comment runs, continuation lines and '+'",
                 {{"A.ZIP", 1}, {"C.ZIP", 2}},
                 " top\r\nC.ZIP c\r\n   more\r\n+ plus\r\n-- about c\r\n\r\nA.ZIP a\r\n",
                 "(C.ZIP) C.ZIP:2 (C.ZIP) A.ZIP:1", "A.ZIP:1 (C.ZIP) C.ZIP:2 (C.ZIP)", {}},
        ListCase{"one empty line stays with the entry, two make a comment run",
                 {},
                 "A.ZIP a\r\n\r\nB.ZIP b\r\n\r\n\r\nC.ZIP c\r\n",
                 "A.ZIP:0 B.ZIP:0 (B.ZIP) C.ZIP:0", "A.ZIP:0 B.ZIP:0 (B.ZIP) C.ZIP:0", {}},
        ListCase{"empty, continuation, empty, file: the entry ends at the first empty line",
                 {},
                 "A.ZIP a\r\n\r\n cont\r\n\r\nB.ZIP b\r\n",
                 "A.ZIP:0 (A.ZIP) B.ZIP:0", "A.ZIP:0 (A.ZIP) B.ZIP:0", {}},
        ListCase{"a name longer than 8.3 and a line that is no entry stay with their lines",
                 {{"A.ZIP", 4}, {"TOOLONGNAME.ZIP", 3}},
                 "TOOLONGNAME.ZIP x\r\n  cont\r\n<<< banner >>>\r\nA.ZIP a\r\n",
                 "[] [] A.ZIP:4", "[] [] A.ZIP:4",
                 {"* No entry (TOOLONGNAME.ZIP x) in area TEST, line kept as it is",
                  "* No entry (<<< banner >>>) in area TEST, line kept as it is"}},
        ListCase{"lines that are no entry stay where they stood",
                 {},
                 "A.ZIP a\r\n\"quoted\" and long enough to be cut short\r\nB.ZIP b\r\n  x\r\n",
                 "A.ZIP:0 [A.ZIP] B.ZIP:0", "A.ZIP:0 [A.ZIP] B.ZIP:0",
                 {"* No entry (\"quoted\" and long enough to be) in area TEST, line kept as it is"}},
        ListCase{"a TAB separates and indents like a blank",
                 {{"A.ZIP", 3}},
                 "\ttop\r\nA.ZIP\tfirst\r\n\tmore\r\n\r\n\tafter empty\r\nB.ZIP b\r\n",
                 "(A.ZIP) A.ZIP:3 B.ZIP:0", "(A.ZIP) A.ZIP:3 B.ZIP:0", {}},
        ListCase{"a path written with '/' is a path",
                 {},
                 "sub/inner.zip inner\r\nC.ZIP c\r\n",
                 "INNER.ZIP:0 C.ZIP:0", "C.ZIP:0 INNER.ZIP:0", {}},
        ListCase{"duplicates: a file named twice, an offline file named twice",
                 {{"A.ZIP", 4}},
                 "A.ZIP one\r\nA.ZIP two\r\nX.ZIP off\r\nX.ZIP off again\r\n",
                 "A.ZIP:4 X.ZIP:0 X.ZIP:0", "A.ZIP:4 X.ZIP:0 X.ZIP:0",
                 {"* Duplicate entry (A.ZIP) in area TEST ignored"}},
        ListCase{"a wildcard line gives one entry per file no other entry names",
                 {{"A.ZIP", 1}, {"B.ZIP", 2}, {"C.ZIP", 3}, {"D.TXT", 4}},
                 "B.ZIP b\r\n*.ZIP Great tool\r\n",
                 "B.ZIP:2 A.ZIP:1 C.ZIP:3", "A.ZIP:1 B.ZIP:2 C.ZIP:3", {}},
        ListCase{"a wildcard line whose files are all named gives nothing",
                 {{"A.ZIP", 1}},
                 "A.ZIP a\r\n*.ZIP w\r\n",
                 "A.ZIP:1", "A.ZIP:1", {}},
        ListCase{"leading comment runs attach to the files after them",
                 {},
                 "-- one\r\nTOOLONGNAME.ZIP\r\n-- two\r\nF.ZIP f\r\nG.ZIP g\r\n",
                 "(G.ZIP) [] (F.ZIP) F.ZIP:0 G.ZIP:0", "[] (F.ZIP) F.ZIP:0 (G.ZIP) G.ZIP:0", {}},
        ListCase{"kept lines between the comment runs at the head stand above the runs",
                 {},
                 "-- one\r\n<1>\r\n-- two\r\n<2>\r\n-- three\r\nF.ZIP f\r\n",
                 "() [] () [] (F.ZIP) F.ZIP:0", "[] [] () () (F.ZIP) F.ZIP:0", {}},
        ListCase{"lines kept in front of every file stay at the head in their order",
                 {},
                 "<1>\r\n<2>\r\n-- run\r\nB.ZIP b\r\nA.ZIP a\r\n",
                 "[] [] (B.ZIP) B.ZIP:0 A.ZIP:0", "[] [] A.ZIP:0 (B.ZIP) B.ZIP:0", {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(AreaListReader, LineEndsCrLfLfAndCrReadAlike) {
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    TestArea area;
    area.File("A.ZIP", 2);
    area.List(" top" + eol + "B.ZIP b" + eol + "  cont" + eol + eol + "A.ZIP a" + eol + eol + eol +
              "C.ZIP" + eol);
    area.Read();
    // The empty line after B.ZIP's continuation stays in that entry, while the two after A.ZIP
    // form a comment run of their own.
    EXPECT_EQ(TestArea::Names(area.FileOrder()), "(B.ZIP) B.ZIP:0 A.ZIP:2 (A.ZIP) C.ZIP:0")
        << static_cast<int>(eol.size());
    // Index 1 is B.ZIP, since the leading comment takes index 0. The text keeps the line ends of
    // the list; they are not turned into CR LF.
    EXPECT_EQ(TestArea::TextOf(*area.lists().entries[1]), "B.ZIP b" + eol + "  cont" + eol + eol);
  }
}

TEST(AreaListReader, LinesThatAreNoEntryKeepTheirBytes) {
  TestArea area;
  area.List("A.ZIP\ta\r\n\tmore\r\nNote:\there  \x01\r\nB.ZIP b\r\n");
  area.Read();
  const auto& e = area.lists().entries;
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(TestArea::TextOf(*e[0]), "A.ZIP\ta\r\n\tmore\r\n");
  // The sole indented line starts with a TAB, which counts as one character of indent and not as
  // the columns it would fill on screen.
  EXPECT_EQ(area.lists().min_indent, 1u);
  EXPECT_TRUE(e[1]->verbatim);
  // A kept line carries both flags, so code that tests is_comment alone meets these lines too;
  // verbatim tells them apart from ordinary comments.
  EXPECT_TRUE(e[1]->is_comment);
  EXPECT_EQ(TestArea::TextOf(*e[1]), "Note:\there  \x01\r\n");
  EXPECT_FALSE(e[2]->verbatim);
  // Every byte of the list is in the store, in file order.
  EXPECT_EQ(StoreRead(0, StorePosition()), "A.ZIP\ta\r\n\tmore\r\nNote:\there  \x01\r\nB.ZIP b\r\n");
}

TEST(AreaListReader, TextsGoToTheStoreWithTheirPlaces) {
  TestArea area;
  area.File("A.ZIP", 2);
  area.File("B.ZIP", 2);
  area.File("C.ZIP", 2);
  area.List("A.ZIP first\r\n  second\r\n*.ZIP shared\r\n");
  area.Read();
  const auto& e = area.lists().entries;
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(TestArea::TextOf(*e[0]), "A.ZIP first\r\n  second\r\n");
  EXPECT_EQ(TestArea::TextOf(*e[1]), "*.ZIP shared\r\n");
  // Both files of the wildcard line point at one stored text. Just the first owns the line, so
  // writing out the owners' texts gives the line once and not once per file.
  EXPECT_EQ(e[1]->store_offset, e[2]->store_offset);
  EXPECT_TRUE(e[1]->owns_line);
  EXPECT_FALSE(e[2]->owns_line);
  // list_name holds what the list says, here the mask, while file_name holds the real file found
  // for it.
  EXPECT_EQ(e[1]->list_name, "*.ZIP");
  EXPECT_EQ(e[2]->file_name, "C.ZIP");
  EXPECT_EQ(area.lists().min_indent, 2u);
  EXPECT_EQ(StoreRead(0, StorePosition()), "A.ZIP first\r\n  second\r\n*.ZIP shared\r\n");
}

TEST(AreaListReader, WildcardNewGivesTheNewestFirst) {
  TestArea area;
  area.File("A.ZIP", 1, 20);
  area.File("B.ZIP", 2, 5);
  area.File("C.ZIP", 3, 10);
  // With this setting the matches are ordered by age: 5, 10 and 20 days give B.ZIP, C.ZIP, A.ZIP.
  // Ownership of the line follows that order, so it falls to B.ZIP although A.ZIP comes first by
  // name.
  TestSettings().bbs_wildcard_files = 1;
  area.List("*.ZIP tools\r\n");
  area.Read();
  EXPECT_EQ(TestArea::Names(area.FileOrder()), "B.ZIP:2 C.ZIP:3 A.ZIP:1");
  EXPECT_TRUE(area.lists().entries[0]->owns_line);
}

// An entry over 8191 bytes is logged (the lists show its first 8191 bytes) and kept whole, so
// that the FILES.BBS rewrite can keep it.
TEST(AreaListReader, DescriptionOver8191BytesIsLoggedAndKeptWhole) {
  TestArea area;
  area.List("A.ZIP " + std::string(9000, 'd') + "\r\n");
  area.Read();
  ASSERT_EQ(area.lists().entries.size(), 1u);
  EXPECT_EQ(TestArea::TextOf(*area.lists().entries[0]), "A.ZIP " + std::string(9000, 'd') + "\r\n");
  // The logged length covers the whole entry: 6 for the name and its blank, 9000 for the text and
  // 2 for the line end.
  EXPECT_EQ(CapturedLog(), std::vector<std::string>{"* Description to long (9008), truncating!"});
}

// Lines and entries longer than the reader's block are read to their end: one entry, one
// comment run, one line kept as it stands; no piece of them becomes an entry of its own.
TEST(AreaListReader, LinesAndEntriesLongerThanTheBlockAreReadWhole) {
  std::string words;
  // Six characters are added per round, so the loop stops at 40002 bytes, all on one line.
  for (int i = 0; words.size() < 40000; ++i) words += "word" + std::to_string(i % 10) + " ";
  std::string lines;
  // The leading blanks make these lines continuations. After an entry they extend it, and after a
  // comment line they extend the comment run.
  for (int i = 0; lines.size() < 40000; ++i) lines += "    continuation line " + std::to_string(i) + "\r\n";
  const struct {
    const char* what;
    std::string list;
    std::string file_order;
  } cases[] = {
      {"a 40 KB entry line", "A.ZIP " + words + "\r\nB.ZIP b\r\n", "A.ZIP:0 B.ZIP:0"},
      {"a 40 KB entry line at the end without a line break", "B.ZIP b\r\nA.ZIP " + words,
       "B.ZIP:0 A.ZIP:0"},
      {"40 KB of continuation lines", "A.ZIP a\r\n" + lines + "B.ZIP b\r\n", "A.ZIP:0 B.ZIP:0"},
      {"a 40 KB comment run", "-- top\r\n" + lines + "B.ZIP b\r\n", "(B.ZIP) B.ZIP:0"},
      {"a 40 KB line that is no entry", "A.ZIP a\r\n<<< " + words + "\r\nB.ZIP b\r\n",
       "A.ZIP:0 [A.ZIP] B.ZIP:0"},
      {"a long entry behind 30 KB of short ones",
       std::string(30000, '-') + "\r\nA.ZIP " + words + "\r\nB.ZIP b\r\n",
       "(A.ZIP) A.ZIP:0 B.ZIP:0"},
  };
  for (const auto& c : cases) {
    TestArea area;
    area.List(c.list);
    area.Read();
    EXPECT_EQ(TestArea::Names(area.FileOrder()), c.file_order) << c.what;
    std::string stored;
    // Texts shared by several entries would be counted more than once, so just the owners are
    // joined. The result must equal the list to the byte.
    for (const auto& e : area.lists().entries)
      if (e->owns_line) stored += TestArea::TextOf(*e);
    EXPECT_EQ(stored, c.list) << c.what;
  }
}

// Builds one selection item: value says which areas or files it applies to and parameter holds the
// file mask. With negated set it takes files out again, as the orphan test does with X.ZIP after a
// first item that selects everything.
SelectionItemRec AutoAdd(uint8_t type, const std::string& value, const std::string& mask,
                         bool negated = false) {
  SelectionItemRec item;
  item.type = type;
  item.value = value;
  item.parameter = mask;
  if (negated) item.flags = kSelectionNot;
  return item;
}

TEST(AreaListReader, OrphansOnlyWhereAutoAddSelectsThem) {
  TestArea area;
  for (const char* name : {"A.ZIP", "B.ZIP", "X.ZIP", "FILES.ZIP", "OLD.B$$", "DESCRIPT.ION"})
    area.File(name, 5);
  area.File("EMPTY.ZIP", 0);
  area.List("B.ZIP named\r\n");
  TestSettings().auto_add_files_list = {AutoAdd(kSelectArea, "*", "*.*"),
                               AutoAdd(kSelectFile, "X.ZIP", "X.ZIP", true)};
  area.Read();
  EXPECT_EQ(TestArea::Names(area.FileOrder()), "B.ZIP:5 A.ZIP:5");
  EXPECT_TRUE(area.lists().entries[1]->orphan_added);
  // An orphan has no line in the list, so its stored text is made up of the bare name and a line
  // end.
  EXPECT_EQ(TestArea::TextOf(*area.lists().entries[1]), "A.ZIP\r\n");
  EXPECT_EQ(CapturedLog(), std::vector<std::string>{"& Add orphan file A.ZIP (5 Bytes) to Area TEST"});
  EXPECT_EQ(area.run().read_totals.orphans_added, 1u);
}

TEST(AreaListReader, NoOrphansWithoutAutoAdd) {
  TestArea area;
  area.File("A.ZIP", 5);
  area.Read();
  EXPECT_TRUE(area.lists().entries.empty());
  // A list that does not exist gives 2 here and still permits a rewrite. The next test shows the
  // other outcome, where the list exists but cannot be read: 5, and no rewrite.
  EXPECT_EQ(area.run().state.bbs_open_result, 2);
  EXPECT_TRUE(area.run().state.rewrite_allowed);
}

TEST(AreaListReader, AnUnreadableListIsLeftAlone) {
  TestArea area;
  area.File("A.ZIP", 5);
  std::filesystem::create_directory(area.dl() / "FILES.BBS");  // exists, cannot be read
  // Auto-add would select A.ZIP. That it stays out shows that a failed read stops the orphan step
  // as well; otherwise the area would be filled with bare names in place of the descriptions that
  // could not be read.
  TestSettings().auto_add_files_list = {AutoAdd(kSelectArea, "*", "*.*")};
  area.Read();
  EXPECT_TRUE(area.lists().entries.empty());
  EXPECT_EQ(area.run().state.bbs_open_result, 5);
  EXPECT_FALSE(area.run().state.rewrite_allowed);
  EXPECT_FALSE(area.run().state.area_has_entries);
}

// A line of more than 16 MB is no text a sysop wrote (a damaged list): the list is neither
// rewritten nor given orphans, and the run says so.
TEST(AreaListReader, AListWithALineOver16MbIsLeftAlone) {
  TestArea area;
  area.File("A.ZIP", 5);
  area.File("B.ZIP", 5);
  TestSettings().auto_add_files_list = {AutoAdd(kSelectArea, "*", "*.*")};
  // The b's alone come to 16777226 bytes, ten more than 16 MB, so the limit is passed before the
  // line ends.
  area.List("A.ZIP a\r\nB.ZIP " + std::string((16u << 20) + 10, 'b') + "\r\n");
  area.Read();
  // What was read before the damaged line stays. B.ZIP is on disk but is not added as an orphan,
  // because its real line is the one that could not be read.
  EXPECT_EQ(TestArea::Names(area.FileOrder()), "A.ZIP:5");
  EXPECT_FALSE(area.run().state.rewrite_allowed);
  EXPECT_EQ(CapturedLog().back(),
            "! Line or entry longer than 16 MB in " + area.DownloadDir() +
                "FILES.BBS, list left as it is");
}

TEST(AreaListReader, MissingListStillGetsOrphans) {
  TestArea area;
  area.File("A.ZIP", 5);
  TestSettings().auto_add_files_list = {AutoAdd(kSelectArea, "*", "*.*")};
  area.Read();
  EXPECT_EQ(TestArea::Names(area.FileOrder()), "A.ZIP:5");
  // There are no descriptions to lose when no list exists, so a new one may be written with the
  // orphans in it.
  EXPECT_TRUE(area.run().state.rewrite_allowed);
}

TEST(AreaListReader, PathsAreRelativeToTheDownloadDirectoryAndClaimTheirOwnFile) {
  TestArea area;
  area.File("C.ZIP", 4);
  area.File("SUB/C.ZIP", 9);
  area.List("SUB\\C.ZIP far\r\nC.ZIP near\r\n");
  area.Read();
  // The sizes tell the two files apart: 9 bytes is the one in SUB, 4 the one in the download
  // directory. Claims go by the full path, so equal names in different directories are no
  // duplicates.
  EXPECT_EQ(TestArea::Names(area.FileOrder()), "C.ZIP:9 C.ZIP:4");
  const FileEntryRec& far = *area.lists().entries[0];
  EXPECT_EQ(far.directory, area.DownloadDir() + "SUB\\");
  // The stored text has the relative path completed with the download directory and so is longer
  // than the line in the list.
  EXPECT_EQ(TestArea::TextOf(far), area.DownloadDir() + "SUB\\C.ZIP far\r\n");
  EXPECT_TRUE(CapturedLog().empty());
}

TEST(AreaListReader, AFileNamedWithItsPathIsClaimedOnce) {
  TestArea area;
  area.File("A.ZIP", 5);
  area.File("SUB/B.ZIP", 7);
  TestSettings().auto_add_files_list = {AutoAdd(kSelectArea, "*", "*.*")};
  // The download directory spelt another way (a drive letter, backslashes), and a path named
  // twice.
  std::string spelt = "C:" + area.DownloadDir();
  for (char& c : spelt)
    if (c == '/') c = '\\';
  area.List(spelt + "A.ZIP full path\r\nSUB\\B.ZIP one\r\nSUB\\B.ZIP two\r\n");
  area.Read();
  EXPECT_EQ(TestArea::Names(area.FileOrder()), "A.ZIP:5 B.ZIP:7");
  EXPECT_EQ(CapturedLog(), std::vector<std::string>{"* Duplicate entry (SUB\\B.ZIP) in area TEST ignored"});
}

TEST(AreaListReader, RemoveFilePathTakesAMissingPathOff) {
  TestArea area;
  area.File("D.ZIP", 6);
  TestSettings().remove_file_path = true;
  // There is no OLD directory, but D.ZIP lies in the download directory. The path is therefore
  // dropped from the name and from the stored text, and the size of 6 comes from the file found
  // there.
  area.List("OLD\\D.ZIP moved\r\n");
  area.Read();
  ASSERT_EQ(area.lists().entries.size(), 1u);
  EXPECT_EQ(area.lists().entries[0]->list_name, "D.ZIP");
  EXPECT_EQ(area.lists().entries[0]->size, 6);
  EXPECT_EQ(TestArea::TextOf(*area.lists().entries[0]), "D.ZIP moved\r\n");
  EXPECT_EQ(CapturedLog(), std::vector<std::string>{"& Path (OLD\\) removed from D.ZIP"});
}

TEST(AreaListReader, SortBetweenCommentsSortsEachStretch) {
  TestArea area;
  area.List("C.ZIP c\r\nA.ZIP a\r\n-- sep\r\nD.ZIP d\r\nB.ZIP b\r\n");
  area.Read();
  // Without the setting the comment does not divide the list: the run belongs to A.ZIP and moves
  // with it while the four files are sorted together.
  EXPECT_EQ(TestArea::Names(area.lists().name_order), "A.ZIP:0 (A.ZIP) B.ZIP:0 C.ZIP:0 D.ZIP:0");
  SelectionItemRec all;
  all.type = kSelectArea;
  all.value = "*";
  TestSettings().sort_between_comment_list = {all};
  area.Read();
  // Now the run is a fixed border that belongs to no file. C, A before it become A, C, and D, B
  // after it become B, D. The second Read() replaces the earlier entries, so nothing appears
  // twice.
  EXPECT_EQ(TestArea::Names(area.lists().name_order), "A.ZIP:0 C.ZIP:0 () B.ZIP:0 D.ZIP:0");
}

TEST(AreaListReader, DateListLinesGiveSizeAndDate) {
  TestArea area;
  area.area().type = kAreaTypeDateList;
  area.File("B.ZIP", 7);
  area.File("C.ZIP", 8);
  auto item = std::make_shared<SelectionItemRec>();
  SelectionItemRec header;
  header.type = kSelectArea;
  header.value = "*";
  // The template describes the columns of a list line: name, size, date as month-day-year, then
  // the description. Lines of a date list are taken apart by it.
  header.templ = CompileTemplate("@FORMAT(@FILENAME @FILESIZE(#) @FILEDATE(MM-DD-YY) @FILEDESC(31,79,0,,))",
                                 true, "T.TPL");
  TestSettings().bbs_header_list = {header};
  TestSettings().auto_add_files_list = {AutoAdd(kSelectArea, "*", "*.*")};
  area.File("SUB/D.ZIP", 9);
  // A line without size and date takes them from the disk; a relative path lies below the
  // download directory.
  area.List("A.ZIP 1234 05-30-99 tool\r\nB.ZIP tool b\r\nSUB\\D.ZIP tool d\r\n");
  area.Read();
  // A.ZIP is not on disk, so its size comes from the line, while the other two sizes come from the
  // files. C.ZIP stays out although auto-add selects it: this type of area is given no orphans.
  EXPECT_EQ(TestArea::Names(area.FileOrder()), "A.ZIP:1234 B.ZIP:7 D.ZIP:9");
  // The packed date for 05-30-99 is (1999 - 1980) * 512 + 5 * 32 + 30 = 9918, or 26BE in hex. The
  // line gives no time, so the lower half is zero.
  EXPECT_EQ(area.lists().entries[0]->stamp, 0x26BEu << 16);
}

TEST(AreaListReader, LongListsAcrossBlocksKeepEveryEntry) {
  TestArea area;
  std::string list;
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.ZIP", i);
    list += std::string(name) + " description of " + name + "\r\n   second line\r\n";
  }
  area.List(list);
  area.Read();
  ASSERT_EQ(area.lists().entries.size(), 3000u);
  EXPECT_EQ(area.lists().entries[2999]->file_name, "F02999.ZIP");
  std::string stored;
  for (const auto& e : area.lists().entries) stored += TestArea::TextOf(*e);
  // A pair of lines takes 54 bytes, so the list has 162000. No wildcard line occurs in it, so no
  // text is shared and the entries' texts can be joined without looking at owns_line.
  EXPECT_EQ(stored, list);
}

// A list of up to 1 MiB is read whole, a larger one in blocks: the same lines give the same
// entries and texts either way, wherever the blocks' ends fall among them. Each shape stands
// in a small list and behind more than 1 MiB of plain entries (shifted by two sizes of
// padding, so that the blocks end at other places in it); the same entry stands before it in
// both, so that lines kept as they stand are kept with the same entry.
TEST(AreaListReader, ListsReadWholeAndInBlocksGiveTheSameEntries) {
  // Grows in steps of three to 8181 bytes. Cut to 8180 it gives an entry of 8188 bytes with name
  // and line end, just below 8191; used twice it gives 16370, well above.
  std::string words;
  for (int i = 0; words.size() < 8180; ++i) words += "w" + std::to_string(i % 10) + " ";
  const struct {
    const char* what;
    std::string lines;
  } shapes[] = {
      {"TAB continuation lines", "A.ZIP a\r\n\tsecond\r\n \tthird\r\nB.ZIP b\r\n"},
      {"'+' lines", "A.ZIP a\r\n+ plus\r\n   + more\r\nB.ZIP b\r\n"},
      {"an ASCII box of comment lines",
       "+----------+\r\n| Utils    |\r\n+----------+\r\nA.ZIP a\r\n"},
      {"a name longer than 8.3", "TOOLONGNAME.ZIP x\r\n  cont\r\nB.ZIP b\r\n"},
      {"paths", "SUB\\C.ZIP with path\r\n..\\UP.ZIP up\r\nB.ZIP b\r\n"},
      {"an entry near 8191 bytes", "A.ZIP " + words.substr(0, 8180) + "\r\nB.ZIP b\r\n"},
      {"an entry over 8191 bytes", "A.ZIP " + words + words + "\r\nB.ZIP b\r\n"},
      {"names in any case", "a.zip lower\r\nMiXeD.ZiP mixed\r\nB.ZIP b\r\n"},
      {"comment lines", "-- about\r\n\r\n\r\n   indented comment\r\nA.ZIP a\r\n"},
      {"colour lines", "\x16\x01\x0E Colour title\r\nA.ZIP a \x16\x01\x0F bright\r\nB.ZIP b\r\n"},
      {"line ends CR and LF alone", "A.ZIP a\rB.ZIP b\nC.ZIP c\r\n"},
      {"no line break at the end", "A.ZIP a\r\nB.ZIP b"},
  };
  const std::string lead = "LEAD.ZIP the entry before the shape\r\n";
  // The entries' names and their texts in the store, in file order (the download directory a
  // path is completed with named alike for every area).
  const auto read = [&](const std::string& list, std::string& names, std::string& stored) {
    TestArea area;
    area.File("A.ZIP", 3);
    area.File("B.ZIP", 4);
    area.List(list);
    area.Read();
    names = TestArea::Names(area.FileOrder());
    stored.clear();
    for (const auto& e : area.lists().entries)
      if (e->owns_line) stored += TestArea::TextOf(*e);
    const std::string dl = area.DownloadDir();
    // Paths in the list are completed with the area's own directory, which may differ from one
    // TestArea to the next in spelling and length. Putting a fixed text in its place makes both
    // the contents and the sizes comparable.
    for (std::size_t at; (at = stored.find(dl)) != std::string::npos;) stored.replace(at, dl.size(), "DL\\");
  };
  for (const auto& shape : shapes) {
    std::string names, stored;
    read(lead + shape.lines, names, stored);
    for (const std::size_t padding : {std::size_t{0}, std::size_t{8191}}) {
      std::string filler = "P.ZIP " + std::string(padding, 'p') + "\r\n";
      // A filler line has 2025 bytes, so without padding it takes 518 of them to pass 1 MiB. The
      // limit is checked on the filler alone, which puts the large list above it whatever the
      // shape adds.
      for (int i = 0; filler.size() <= (std::size_t{1} << 20); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.ZIP", i);
        filler += std::string(name) + " plain entry " + std::string(2000, 'f') + "\r\n";
      }
      std::string large_names, large_stored;
      read(filler + lead + shape.lines, large_names, large_stored);
      // The blank in front makes the match start at a whole name, so a longer name that merely
      // ends alike does not pass.
      EXPECT_TRUE(large_names.ends_with(" " + names)) << shape.what << ", padding " << padding;
      EXPECT_TRUE(large_stored.ends_with(stored)) << shape.what << ", padding " << padding;
      // The two checks above look at the tail alone. The equal size shows that no bytes of the
      // filler were dropped or stored twice.
      EXPECT_EQ(large_stored.size(), filler.size() + stored.size())
          << shape.what << ", padding " << padding;
    }
  }
}

TEST(AreaListReader, WriteRawEntryEndsTheTextAndTurnsCommentDashes) {
  TestArea area;
  DosFile out;
  ASSERT_EQ(DeleteAndCreateFile(out, "OUT.TXT", kModeReadWrite), 0);
  FileEntryRec entry;
  std::string text = "- one\r\n-- two\r\n-three\r\n  four\r\n- five";
  // With the last argument true, a single dash that starts a line becomes a blank: "- one" gives "
  // one" and "-three" gives " three". A double dash stays, and so does the dash of the last line,
  // which has no line end. With false, "-x" keeps its dash. Both texts get the line end they lack.
  const uint32_t written = WriteRawEntry(out, entry, text, true);
  EXPECT_EQ(written, text.size());
  std::string plain = "-x";
  WriteRawEntry(out, entry, plain, false);
  // The file has to be closed before its bytes are read back by name, so that both writes are in
  // it.
  CloseFileChecked(out);
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), "  one\r\n-- two\r\n three\r\n  four\r\n- five\r\n-x\r\n");
}

}  // namespace

namespace {

std::vector<std::string> g_imports;

TEST(AreaListReader, ImportKeepsTheCounterAndTakesPathsBelowTheDownloadDirectory) {
  TestArea area;
  g_imports.clear();
  area.File("A.ZIP", 5);
  area.File("SUB/B.ZIP", 5);
  TestSettings().import_mode = true;
  TestSettings().dl_counter_template = "[00]";
  area.calls.import_description = [](const Settings&, const AreaContext&, uint16_t,
                                     const std::string& dir, const std::string& name,
                                     const std::string& prefix, const std::string&,
                                     uint32_t& length, bool, EditorMode&, IdleTime&) {
    g_imports.push_back(dir + "|" + name + "|" + prefix);
    const std::string text = name + " " + prefix + "imported\r\n";
    StoreAppend(text);
    length = static_cast<uint16_t>(text.size());
    return true;
  };
  area.File("C.ZIP", 5);
  area.List("A.ZIP [05] old text\r\nSUB\\B.ZIP [1] odd counter\r\nC.ZIP [05");
  area.Read();
  // The prefix is the counter to be carried over. "[05] " has the form of the template [00]; "[1]"
  // has one digit too few and "[05" ends with the list before its bracket closes, so both give an
  // empty prefix.
  EXPECT_EQ(g_imports, (std::vector<std::string>{area.DownloadDir() + "|A.ZIP|[05] ",
                                                 area.DownloadDir() + "SUB\\|B.ZIP|",
                                                 area.DownloadDir() + "|C.ZIP|"}));
  // The old description is gone and the counter survives, because it was handed to the import as
  // the prefix.
  EXPECT_EQ(TestArea::TextOf(*area.lists().entries[0]), "A.ZIP [05] imported\r\n");
}

TEST(AreaListReader, DescriptionsFromExtendedAttributes) {
  TestArea area;
  area.File("A.ZIP", 5);
  area.File("B.ZIP", 5);
  area.File("C.ZIP", 5);
  area.File("FILES.BBS", 5);
  REQUIRE_USER_XATTRS(area.dl());
  ASSERT_TRUE(SetUserAttr(area.dl() / "A.ZIP", ".COMMENTS", CommentsValue("From the attribute\r\n")));
  ASSERT_TRUE(SetUserAttr(area.dl() / "B.ZIP", "mime", "application/zip"));  // no description
  // C.ZIP has no attributes at all.
  TestSettings().read_desc_from_ea = true;
  // The descriptions come from the files' attributes here, so the five bytes in FILES.BBS produce
  // no entry.
  area.Read();
  EXPECT_EQ(TestArea::Names(area.FileOrder()), "A.ZIP:5 B.ZIP:5");
  // The name is padded to 13 characters, room for a full 8.3 name and a blank. B.ZIP has
  // attributes but no description and gets the padded name alone, while C.ZIP has no attributes at
  // all, is logged and gets no entry.
  EXPECT_EQ(TestArea::TextOf(*area.lists().entries[0]), "A.ZIP        From the attribute\r\n");
  EXPECT_EQ(TestArea::TextOf(*area.lists().entries[1]), "B.ZIP        ");
  EXPECT_EQ(CapturedLog(), (std::vector<std::string>{"& Reading descriptions from EAs",
                                                     "# No EAs fond (C.ZIP)"}));
  EXPECT_FALSE(area.run().state.rewrite_allowed);
}

}  // namespace

namespace {

TEST(AreaListReader, WildcardNewKeepsAFutureFirstMatch) {
  TestArea area;
  area.File("A.ZIP", 1, -3);  // dated in the future: no file counts as newer
  area.File("B.ZIP", 2, 20);
  area.File("C.ZIP", 3, 10);
  area.File("D.ZIP", 4, 10);  // as new as C.ZIP: the earlier one comes first
  // Two files created one after the other could differ slightly in time. Copying the time makes
  // C.ZIP and D.ZIP truly equal, which the check for a stable order needs.
  std::filesystem::last_write_time(area.dl() / "D.ZIP",
                                   std::filesystem::last_write_time(area.dl() / "C.ZIP"));
  TestSettings().bbs_wildcard_files = 1;
  area.List("*.ZIP tools\r\n");
  area.Read();
  // A.ZIP keeps its first place, C.ZIP and D.ZIP stay in the order they were found, and B.ZIP, at
  // 20 days the oldest, comes last.
  EXPECT_EQ(TestArea::Names(area.FileOrder()), "A.ZIP:1 C.ZIP:3 D.ZIP:4 B.ZIP:2");
}

}  // namespace
