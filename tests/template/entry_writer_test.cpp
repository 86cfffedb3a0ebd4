#include "template/entry_writer.h"

#include <gtest/gtest.h>

#include <limits>

#include "filebase/area_test_util.h"
#include "foundation/desc_store.h"
#include "foundation/list_records.h"
#include "support/fresh_context.h"
#include "template/files_bbs_line.h"
#include "template/template_expansion.h"
#include "template/template_file.h"
#include "template/template_context_util.h"
#include "template/template_variables.h"

namespace {

struct WriterCase {
  const char* title;
  const char* format;      // the template's entry line (@FORMAT argument); "" for none
  std::string entry;       // the entry's text
  int32_t size;            // the file's size
  bool for_bbs, html;
  int min_indent;          // what the reader found, -1 for none
  std::string expected;    // the bytes written
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.title; }

const std::string kSixty = "Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";

class WriterTable : public ::testing::TestWithParam<WriterCase> {};

TEST_P(WriterTable, WritesTheExactBytes) {
  const WriterCase& c = GetParam();
  TestArea area;
  InstallTemplateVariables();
  TestSettings().no_description_text = "No description <given>";
  FileEntryRec entry;
  entry.file_name = "A.ZIP";
  entry.size = c.size;
  TemplateContext ctx = TestTemplateContext(area.where());
  ctx.entry = &entry;
  ctx.output.html = c.html;
  std::shared_ptr<TemplateRec> templ;
  if (*c.format) templ = CompileTemplate(std::string("@FORMAT(") + c.format + ")", false, "T.TPL");
  DosFile out;
  ASSERT_EQ(DeleteAndCreateFile(out, "OUT.TXT", kModeReadWrite), 0);
  WriteFileEntry(out, c.entry, templ.get(), c.min_indent, 31, c.for_bbs, ctx);
  CloseFileChecked(out);
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), c.expected);
}

const std::string k31(31, ' ');

INSTANTIATE_TEST_SUITE_P(
    Entries, WriterTable,
    ::testing::Values(
        WriterCase{"default entry line: name column, one blank, description", "",
                   "A.ZIP  short desc\r\n", 5, true, false, -1,
                   "A.ZIP        short desc\r\n"},
        WriterCase{"lines indented to the column stay as they are", "",
                   "A.ZIP short\r\n" + k31 + "second\r\n", 5, true, false, 31,
                   "A.ZIP        short\r\n" + k31 + "second\r\n"},
        // In FILES.BBS a continuation line keeps its text after the indentation as written,
        // a "+" marker, a doubled "+" and a box corner included; an output list shows the
        // marker as a blank.
        WriterCase{"continuation lines re-indented to the column", "",
                   "A.ZIP short\r\n  second\r\n    third\r\n+ plus\r\n", 5, true, false, 0,
                   "A.ZIP        short\r\n" + k31 + "second\r\n" + k31 + "  third\r\n" + k31 +
                       "+ plus\r\n"},
        WriterCase{"'+' lines and a box keep every '+' in FILES.BBS", "",
                   "A.ZIP Editor\r\n++LoadIT Startup Editor++\r\n  +-----+\r\n  | box |\r\n"
                   "  +-----+\r\n",
                   5, true, false, 0,
                   "A.ZIP        Editor\r\n" + k31 + "++LoadIT Startup Editor++\r\n" + k31 +
                       "+-----+\r\n" + k31 + "| box |\r\n" + k31 + "+-----+\r\n"},
        WriterCase{"an output list shows the '+' marker as a blank",
                   "@FILENAME @FILEDESC(31,79,0,,)",
                   "A.ZIP Editor\r\n" + k31 + "+plus\r\n" + k31 + " more\r\n", 5, false, false, 31,
                   "A.ZIP        Editor\r\n" + k31 + " plus\r\n" + k31 + " more\r\n"},
        WriterCase{"an over-long first line re-flows at the rightmost break", "",
                   "A.ZIP " + kSixty + "\r\n", 5, true, false, -1,
                   "A.ZIP        Alpha beta gamma delta epsilon zeta eta theta\r\n" + k31 +
                       "iota kappa lambda\r\n"},
        WriterCase{"T cuts the first line at its room", "@FILENAME @FILEDESC(31,79,0,T,)",
                   "A.ZIP " + kSixty + "\r\n", 5, true, false, -1,
                   "A.ZIP        Alpha beta gamma delta epsilon zeta eta theta io\r\n"},
        WriterCase{"a word longer than a line breaks hard", "@FILENAME @FILEDESC(31,79,0,,)",
                   "A.ZIP " + std::string(70, 'w') + "\r\n", 5, false, false, -1,
                   "A.ZIP        " + std::string(66, 'w') + "\r\n" + k31 + "wwww\r\n"},
        WriterCase{"maximum lines", "@FILENAME @FILEDESC(31,79,2,,)",
                   "A.ZIP one\r\n" + k31 + "two\r\n" + k31 + "three\r\n" + k31 + "four\r\n",
                   5, true, false, 31, "A.ZIP        one\r\n" + k31 + "two\r\n"},
        WriterCase{"no description gives the no-description text", "",
                   "A.ZIP\r\n", 5, true, false, -1, "A.ZIP        No description <given>\r\n"},
        // Lines below an empty first line hold the description: FILES.BBS keeps them, a list
        // shows the no-description text.
        WriterCase{"FILES.BBS keeps the lines below an empty first line", "",
                   "A.ZIP\r\n   text below\r\n", 5, true, false, 3,
                   "A.ZIP        \r\n" + k31 + "text below\r\n"},
        WriterCase{"a list shows no description for an empty first line",
                   "@FILENAME @FILEDESC(31,79,0,,)", "A.ZIP\r\n   text below\r\n", 5, false,
                   false, 3, "A.ZIP        No description <given>\r\n"},
        // FILES.BBS gets a description on its entry line only where the parse of that line
        // reads it back from its first word: else all of it is re-flowed below the line, in
        // as many lines as the maximum leaves after the empty one.
        WriterCase{"a re-flow keeps below a description that would start with flags", "",
                   "A.ZIP\r\n   /bbs tools " + kSixty + "\r\n", 5, true, false, 3,
                   "A.ZIP        \r\n" + k31 + "/bbs tools Alpha beta gamma delta epsilon zeta\r\n" +
                       k31 + "eta theta iota kappa lambda\r\n"},
        WriterCase{"... and one whose first two lines joined read as a size and date", "",
                   "A.ZIP 1234\r\n" + k31 + "01-01-90 " + kSixty + "\r\n", 5, true, false, 31,
                   "A.ZIP        \r\n" + k31 + "1234  01-01-90 Alpha beta gamma delta epsilon\r\n" +
                       k31 + "zeta eta theta iota kappa lambda\r\n"},
        WriterCase{"... the empty line counted in the maximum lines",
                   "@FILENAME @FILEDESC(31,79,2,,)", "A.ZIP\r\n   /bbs tools " + kSixty + "\r\n",
                   5, true, false, 3,
                   "A.ZIP        \r\n" + k31 + "/bbs tools Alpha beta gamma delta epsilon zeta\r\n"},
        WriterCase{"... and one read behind flags that the template's line leaves out",
                   "@FILENAME @FILEDESC(31,79,0,,)", "A.ZIP /tb /x tools\r\n", 5, true, false,
                   -1, "A.ZIP        \r\n" + k31 + "/x tools\r\n"},
        WriterCase{"a re-flow brings up a description whose first word reads as no field", "",
                   "A.ZIP\r\n   3D tools " + kSixty + "\r\n", 5, true, false, 3,
                   "A.ZIP          3D tools Alpha beta gamma delta epsilon zeta\r\n" + k31 +
                       "eta theta iota kappa lambda\r\n"},
        WriterCase{"HTML: one escaped line without separator runs",
                   "<li>@FILENAME @FILEDESC(31,79,0,,)</li>",
                   "A.ZIP Big --- tool\r\n   for <all>\r\n", 5, false, true, -1,
                   "<li>A.ZIP Big tool for &lt;all&gt;</li>\r\n"},
        WriterCase{"HTML: short description escaped", "<b>@SHORTDESC</b>",
                   "A.ZIP <script>\r\n", 5, false, true, -1, "<b>&lt;script&gt;</b>\r\n"},
        WriterCase{"HTML: the no-description text escaped once", "<b>@SHORTDESC</b>",
                   "A.ZIP\r\n", 5, false, true, -1, "<b>No description &lt;given&gt;</b>\r\n"},
        WriterCase{"a prefix replaces the indentation", "@FILENAME @FILEDESC(13,79,0,,|)",
                   "A.ZIP one\r\n  two\r\n", 5, false, false, 2,
                   "A.ZIP        one\r\n|            two\r\n"},
        WriterCase{"size and date of a list entry", "@FILENAME @FILESIZE(########) @FILEDESC(31,79,0,,)",
                   "A.ZIP one\r\n", 1234, false, false, -1, "A.ZIP        1234 one\r\n"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The entry A.ZIP of 5 bytes in a test area, with the template variables installed: `ctx` lays
// it out as plain text.
struct AZipEntry {
  TestArea area;
  FileEntryRec entry;
  TemplateContext ctx = TestTemplateContext(area.where());
  AZipEntry() {
    InstallTemplateVariables();
    entry.file_name = "A.ZIP";
    entry.size = 5;
    ctx.entry = &entry;
  }
};

TEST(EntryWriter, ReflowEndsWithOneCharacterOfRoomPerLine) {
  AZipEntry a;
  TemplateContext& ctx = a.ctx;
  const auto templ = CompileTemplate("@FORMAT(@FILENAME @FILEDESC(31,32,0,,))", false, "T.TPL");
  DosFile out;
  ASSERT_EQ(DeleteAndCreateFile(out, "OUT.TXT", kModeReadWrite), 0);
  WriteFileEntry(out, "A.ZIP " + std::string(70, 'w') + "\r\n", templ.get(), -1, 31, false, ctx);
  CloseFileChecked(out);
  // One character of room behind the indentation: every line carries one character.
  std::string expected = "A.ZIP        " + std::string(19, 'w') + "\r\n";
  for (int i = 0; i < 51; ++i) expected += k31 + "w\r\n";
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), expected);
}

// Every area loses its offline files: with `flags` 1 in the lists only, with 0 in every output.
void RemoveOfflineFilesEverywhere(uint8_t flags) {
  SelectionItemRec item;
  item.type = kSelectArea;
  item.value = "*";
  item.flags = flags;
  TestSettings().remove_offline_list = {item};
}

TEST(EntryWriter, OfflineFilesOfRemoveOfflineAreasAreLeftOut) {
  TestArea area;
  InstallTemplateVariables();
  RemoveOfflineFilesEverywhere(1);
  FileEntryRec entry;
  entry.file_name = "GONE.ZIP";
  TemplateContext ctx = TestTemplateContext(area.where());
  ctx.entry = &entry;
  DosFile out;
  DeleteAndCreateFile(out, "OUT.TXT", kModeReadWrite);
  EXPECT_TRUE(WriteFileEntry(out, "GONE.ZIP gone\r\n", nullptr, -1, 31, false, ctx).left_out);
  EXPECT_FALSE(WriteFileEntry(out, "GONE.ZIP gone\r\n", nullptr, -1, 31, true, ctx).left_out);
  TestSettings().remove_offline_list[0].flags = 0;
  EXPECT_TRUE(WriteFileEntry(out, "GONE.ZIP gone\r\n", nullptr, -1, 31, true, ctx).left_out);
  CloseFileChecked(out);
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), "GONE.ZIP     gone\r\n");
  EXPECT_EQ(CapturedLog(), (std::vector<std::string>{"$ Remove offline file GONE.ZIP from Area TEST",
                                                     "# \xC0\xC4" "Desc gone"}));
}

TEST(EntryWriter, HtmlReplaceGoesOnBehindItsInsertedText) {
  TestArea area;
  InstallTemplateVariables();
  TestSettings().html_replace_list = {{"tool", "<b>tool</b>"}};
  FileEntryRec entry;
  entry.file_name = "A.ZIP";
  TemplateContext ctx = TestTemplateContext(area.where());
  ctx.entry = &entry;
  ctx.output.html = true;
  DosFile out;
  DeleteAndCreateFile(out, "OUT.TXT", kModeReadWrite);
  WriteFileEntry(out, "A.ZIP a tool, a TOOL\r\n", nullptr, -1, 31, false, ctx);
  CloseFileChecked(out);
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), "A.ZIP a <b>tool</b>, a <b>tool</b>\r\n");
}

// Entries laid out one after another in one set of buffers come out as each laid out alone:
// nothing of an entry, of its line or of the line compiled for it stays for the next one.
TEST(EntryWriter, LayoutsInReusedBuffersMatchLayoutsAlone) {
  AZipEntry a;
  TemplateContext& ctx = a.ctx;
  const auto templ = CompileTemplate("@FORMAT(@FILENAME @FILEDESC(20,60,0,,))", false, "T.TPL");
  const struct {
    const TemplateRec* templ;
    std::string entry;
    bool for_bbs, html;
  } cases[] = {
      {nullptr, "A.ZIP  12  01-01-99  with fields\r\n", true, false},
      {nullptr, "A.ZIP  short desc\r\n", true, false},
      {nullptr, "A.ZIP  [3] 02-02-02  other fields\r\n  continued here\r\n", true, false},
      {templ.get(), "A.ZIP " + kSixty + " " + kSixty + "\r\n", false, false},
      {nullptr, "A.ZIP  <b>html</b> & more\r\n  second line\r\n", false, true},
      {templ.get(), "A.ZIP\r\n  below the name\r\n", true, false},
      {nullptr, "A.ZIP  7  03-03-03  fields once more\r\n", true, false},
  };
  EntryLayoutBuffers buffers;
  const std::size_t n = std::size(cases);
  for (std::size_t k = 0; k < 2 * n; ++k) {  // forwards, then backwards
    const auto& c = cases[k < n ? k : 2 * n - 1 - k];
    ctx.output.html = c.html;
    const EntryWriteResult alone = LayOutFileEntry(c.entry, c.templ, -1, 31, c.for_bbs, ctx);
    const EntryWriteResult reused =
        LayOutFileEntry(std::string_view(c.entry), c.templ, -1, 31, c.for_bbs, ctx, buffers);
    EXPECT_FALSE(alone.text.empty()) << c.entry;
    EXPECT_EQ(buffers.line, alone.text) << c.entry;
    EXPECT_EQ(reused.desc_length, alone.desc_length) << c.entry;
  }
}

// The area's HTML page takes the entries an HTML list laid out through the same line, and comes
// out as laid out alone; an offline file that the page leaves out and the list keeps (a NOT item
// for the lists only cancels the removal there) is not taken from the list.
TEST(EntryWriter, AreaPageTakesWhatAnHtmlListLaidOut) {
  TestArea area;
  InstallTemplateVariables();
  RemoveOfflineFilesEverywhere(0);
  SelectionItemRec lists_keep = TestSettings().remove_offline_list[0];
  lists_keep.flags = 0x80 | 1;  // NOT, in the lists only
  TestSettings().remove_offline_list.push_back(lists_keep);
  const auto templ =
      CompileTemplate("@FORMAT(@FILENAME @FILESIZE(#) @FILEDESC(31,79,0,,))", false, "T.TPL");
  ListRec list;
  TemplateContext list_ctx = TestTemplateContext(area.where());
  list_ctx.output.html = true;
  list_ctx.output.list = &list;
  TemplateContext page_ctx = TestTemplateContext(area.where());
  page_ctx.output.html = true;
  SharedEntryLayouts shared;
  CountSharedEntryForm(shared, templ.get(), list_ctx);
  CountSharedPageForm(shared, templ.get(), page_ctx);
  const int form = SharedEntryForm(shared, templ.get(), list_ctx);
  ASSERT_GE(form, 0);
  EXPECT_EQ(SharedPageForm(shared, templ.get(), page_ctx), form);

  std::string (*const read)(const FileEntryRec&) = [](const FileEntryRec& e) {
    return e.file_name + "  A <tool> --- for all\r\n   +second line\r\n";
  };
  void (*const read_into)(const FileEntryRec&, std::string&) = [](const FileEntryRec& e,
                                                                  std::string& text) {
    text = e.file_name + "  A <tool> --- for all\r\n   +second line\r\n";
  };
  FileEntryRec online, offline;
  online.file_name = "A.ZIP";
  online.size = 1234;
  offline.file_name = "GONE.ZIP";
  offline.store_offset = 100;
  DosFile list_out, page_out, alone_out;
  DeleteAndCreateFile(list_out, "LIST.HTM", kModeReadWrite);
  DeleteAndCreateFile(page_out, "PAGE.HTM", kModeReadWrite);
  DeleteAndCreateFile(alone_out, "ALONE.HTM", kModeReadWrite);
  EntryLayoutBuffers buffers;
  for (const FileEntryRec* e : {&online, &offline}) {
    TemplateContext lc = list_ctx;
    lc.entry = e;
    WriteSharedFileEntry(list_out, *e, read_into, templ.get(), -1, 31, lc, shared, form);
    TemplateContext pc = page_ctx;
    pc.entry = e;
    WritePageEntry(page_out, *e, read(*e), templ.get(), -1, 31, pc, shared, form, buffers);
    WriteFileEntry(alone_out, read(*e), templ.get(), -1, 31, true, pc);
  }
  CloseFileChecked(list_out);
  CloseFileChecked(page_out);
  CloseFileChecked(alone_out);
  EXPECT_EQ(ReadFileBytes("LIST.HTM"),
            "A.ZIP 1234 A &lt;tool for all +second line\r\n"
            "GONE.ZIP 0 A &lt;tool for all +second line\r\n");
  EXPECT_EQ(ReadFileBytes("PAGE.HTM"), "A.ZIP 1234 A &lt;tool for all +second line\r\n");
  EXPECT_EQ(ReadFileBytes("PAGE.HTM"), ReadFileBytes("ALONE.HTM"));
}

// Lines of every length around the sixteen bytes the line walk looks at a time, ended by CR LF,
// a lone LF or a lone CR: each line is found whole, its '+' marker blanked in a list.
TEST(EntryWriter, LinesOfEveryLengthEndWhereTheirBreakIs) {
  AZipEntry a;
  TemplateContext& ctx = a.ctx;
  const auto templ = CompileTemplate("@FORMAT(@FILENAME @FILEDESC(31,79,0,,))", false, "T.TPL");
  const auto word = [](std::size_t n) {
    std::string w;
    for (std::size_t i = 0; i < n; ++i) w += static_cast<char>('a' + i % 26);
    return w;
  };
  EntryLayoutBuffers buffers;
  for (const std::string brk : {"\r\n", "\n", "\r"}) {
    for (std::size_t n = 1; n <= 40; ++n) {
      const std::string text = "A.ZIP " + word(n) + brk + k31 + word(n + 3) + brk + k31 + "+" +
                               word(n) + brk + k31 + word(1 + n % 17) + "\r\n";
      const std::string expected = "A.ZIP        " + word(n) + brk + k31 + word(n + 3) + brk +
                                   k31 + " " + word(n) + brk + k31 + word(1 + n % 17) + "\r\n";
      LayOutFileEntry(std::string_view(text), templ.get(), 31, 31, false, ctx, buffers);
      EXPECT_EQ(buffers.line, expected) << n << " " << brk.size();
    }
  }
}

// Entries of every shape laid out in every form: through an output list's shared layouts (the
// text read straight into the layout's buffer) and in buffers used before for other entries,
// each as laid out alone.
TEST(EntryWriter, EveryEntryShapeInEveryFormAsLaidOutAlone) {
  TestArea area;
  InstallTemplateVariables();
  const std::string huge_line = std::string(60, 'x') + " " + kSixty + "\r\n";
  std::string huge = "HUGE.ZIP ";
  while (huge.size() + k31.size() + huge_line.size() < 8180) huge += k31 + huge_line;
  const std::string shapes[] = {
      "A.ZIP\tTAB\tseparated\r\n\t\tTAB indented\r\n",
      "A.ZIP Editor\r\n" + k31 + "+plus\r\n" + k31 + "++double\r\n  +-----+\r\n  | box |\r\n",
      "A.ZIP ----====**** filler ####\r\n" + k31 + "||||||||\r\n" + k31 + "__ end __\r\n",
      "A.ZIP Gr\x94\xE1" "e \x81" "ber \x8E" "rger\r\n" + k31 + "\x84\x99\x9A\r\n",
      "A.ZIP \x16\x01\x10\x0F" "colour\x16\x01\x10\x07 plain\r\n" + k31 + "\x16\x01\x10\x0E" "more\r\n",
      "LONGFILE.NAME with a long name\r\n" + k31 + "and more\r\n",
      "\\SOME\\PATH\\A.ZIP behind a path\r\n" + k31 + "second\r\n",
      "A.ZIP  1234  01-02-99  size and date\r\n" + k31 + "second\r\n",
      "A.ZIP " + kSixty + " " + kSixty + "\r\n" + k31 + kSixty + "\r\n",
      huge,
      "A.ZIP\r\n",
      "A.ZIP\r\n" + k31 + "only below\r\n   less indented\r\n",
      "A.ZIP   \r\n\r\n" + k31 + "after an empty line\r\n\r\n",
      "A.ZIP one\rtwo\nthree\r\n",
      "A.ZIP \xFF" "code\x01 bytes\r\n",
  };
  const auto templ =
      CompileTemplate("@FORMAT(@FILENAME @FILESIZE(#) @FILEDESC(31,79,0,,))", false, "T.TPL");
  const auto narrow = CompileTemplate("@FORMAT(@FILENAME @FILEDESC(20,60,3,T,|))", false, "N.TPL");
  static std::vector<std::string> texts;  // read by the list's reader, by the entry's size
  texts.assign(std::begin(shapes), std::end(shapes));
  void (*const read_into)(const FileEntryRec&, std::string&) =
      [](const FileEntryRec& e, std::string& text) {
        text = texts[static_cast<std::size_t>(e.size)];
      };
  for (const char* no_filter : {"", "\x81\x84\x8E\x94\x99\x9A\xE1"}) {
    TestSettings().no_filter_chars = no_filter;
    for (const TemplateRec* t : {templ.get(), narrow.get(), static_cast<TemplateRec*>(nullptr)}) {
      // Text list, HTML list, FILES.BBS, HTML page, ftp index.
      for (int form = 0; form < 5; ++form) {
        ListRec list;
        TemplateContext ctx = TestTemplateContext(area.where());
        ctx.output.html = form == 1 || form == 3;
        ctx.output.ftp_index = form == 4;
        if (form < 2) ctx.output.list = &list;
        const bool for_bbs = form >= 2;
        SharedEntryLayouts shared;
        CountSharedEntryForm(shared, t, ctx);
        CountSharedEntryForm(shared, t, ctx);
        const int shared_form = SharedEntryForm(shared, t, ctx);  // -1 without a line of its own
        EntryLayoutBuffers buffers;
        std::vector<FileEntryRec> entries(std::size(shapes));
        for (int pass = 0; pass < 2; ++pass) {
          for (std::size_t k = 0; k < entries.size(); ++k) {
            FileEntryRec& e = entries[k];
            e.file_name = "A.ZIP";
            e.size = static_cast<int32_t>(k);
            ctx.entry = &e;
            const EntryWriteResult alone = LayOutFileEntry(shapes[k], t, 31, 31, for_bbs, ctx);
            LayOutFileEntry(std::string_view(shapes[k]), t, 31, 31, for_bbs, ctx, buffers);
            EXPECT_EQ(buffers.line, alone.text) << form << " " << k;
            if (for_bbs) continue;
            DosFile out;
            ASSERT_EQ(DeleteAndCreateFile(out, "OUT.TXT", kModeReadWrite), 0);
            const EntryWriteResult listed =
                WriteSharedFileEntry(out, e, read_into, t, 31, 31, ctx, shared, shared_form);
            CloseFileChecked(out);
            EXPECT_EQ(ReadFileBytes("OUT.TXT"), alone.text) << form << " " << k;
            EXPECT_EQ(listed.desc_length, alone.desc_length) << form << " " << k;
          }
        }
      }
    }
  }
}

TEST(EntryWriter, JoinDescriptionLines) {
  struct Case {
    std::string entry;
    std::size_t limit;
    std::string joined;
  } cases[] = {
      {"A.ZIP Great tool\r\n  for all your needs\r\n", 20, "A.ZIP Great tool for all \r\n"},
      {"A.ZIP Great tool,\r\n  ---\r\n", 60, "A.ZIP Great tool\r\n"},
      {"A.ZIP one line\r\n", 5, "A.ZIP one line\r\n"},
      {"A.ZIP\tone line, a TAB in it\n", 5, "A.ZIP\tone line, a TAB in it\n"},
      {"A.ZIP no line end", 5, "A.ZIP no line end"},
      {"A.ZIP 3-D  viewer\r\n * new *\r\n", 60, "A.ZIP 3-D viewer new\r\n"},
      // Continuation lines at column 31 (their blanks are passed several at a time).
      {"A.ZIP one" + std::string(20, ' ') + "two\r\n" + std::string(31, ' ') + "three\r\n" +
           std::string(9, ' ') + "\tfour\r\n",
       60, "A.ZIP one two three four\r\n"},
  };
  for (const Case& c : cases) {
    std::string buf = c.entry;
    JoinDescriptionLines(buf, c.limit, TestSettings());
    EXPECT_EQ(buf, c.joined) << c.entry;
  }
  // A TAB that NOFILTERCHARS shows is kept like a letter, next to blanks as well.
  Settings tabs;
  tabs.no_filter_chars = "\t";
  std::string buf = "A.ZIP a\t\tb" + std::string(10, ' ') + "\tc\r\n" + std::string(31, ' ') +
                    "d\r\n";
  JoinDescriptionLines(buf, 60, tabs);
  EXPECT_EQ(buf, "A.ZIP a\t\tb \tc d\r\n");
}

// The join of entries of every shape, with the NOFILTERCHARS given (kUmlauts: the default). Each
// is joined alone, and all in one set of buffers in both orders: no entry's join may depend on
// the one before it (its text, its length, its NOFILTERCHARS).
TEST(EntryWriter, JoinDescriptionLinesOfEveryShape) {
  const std::string kUmlauts = "\x84\x94\x81\xE1\x8E\x99\x9A";
  const std::string col(31, ' ');
  constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  struct Case {
    std::string entry;
    std::string no_filter;
    std::size_t limit;
    std::string joined;
  };
  const std::vector<Case> cases = {
      // TABs between words and in front of a continuation line are blanks.
      {"A.ZIP one\ttwo  three\r\n\tfour\tfive\r\n", "", kAll,
       "A.ZIP one two three four five\r\n"},
      // "+" at the start of a continuation line and a trailing one.
      {"A.ZIP first\r\n+second\r\n" + col + "+third +\r\n", "", kAll,
       "A.ZIP first second third\r\n"},
      // Filler characters at the start of the description go, over the line break too.
      {"A.ZIP --- * ---\r\n  ||| text\r\n", "", kAll, "A.ZIP text\r\n"},
      {"A.ZIP +-------+\r\n      | Box |\r\n      +-------+\r\n", "", kAll, "A.ZIP Box\r\n"},
      {"ABCDEFGH.ZIP first\r\n" + col + "second\r\n", "", kAll, "ABCDEFGH.ZIP first second\r\n"},
      {"DIR\\SUB\\B.ZIP first\r\n  second\r\n", "", kAll, "DIR\\SUB\\B.ZIP first second\r\n"},
      // An empty first line: the description starts below it, right behind the name.
      {"A.ZIP\r\n" + col + "below\r\n", "", kAll, "A.ZIPbelow\r\n"},
      {"A.ZIP\r\n\r\n  \r\n", "", kAll, "A.ZIP\r\n"},
      {"A.ZIP 1234 01-01-90 first\r\n  second\r\n", "", kAll,
       "A.ZIP 1234 01-01-90 first second\r\n"},
      // Lines longer than sixteen bytes, with runs of filler inside them.
      {"A.ZIP a long first line of more than sixteen bytes | and a bar\r\n" + col +
           "x-ray -- pairs ++ y\r\n",
       "", kAll, "A.ZIP a long first line of more than sixteen bytes and a bar x-ray pairs y\r\n"},
      // Bytes from 80h on: those NOFILTERCHARS names count, the others are separators.
      {"A.ZIP Gr\x94\xE1" "e aus K\x94" "ln und weiter bis hier\r\n   \xC4\xC4\xC4 line \xC4 end\r\n",
       kUmlauts, kAll, "A.ZIP Gr\x94\xE1" "e aus K\x94" "ln und weiter bis hier line end\r\n"},
      {"A.ZIP Gr\x94\xE1" "e aus K\x94" "ln und weiter bis hier\r\n   \xC4\xC4\xC4 line \xC4 end\r\n",
       "", kAll, "A.ZIP Gr e aus K ln und weiter bis hier line end\r\n"},
      // A filler NOFILTERCHARS names shows alone; two of them are still a separator.
      {"A.ZIP a-b c+d e--f g | h\r\n  i\r\n", "-", kAll, "A.ZIP a-b c+d e f g h i\r\n"},
      // Colour groups and control bytes.
      {"A.ZIP \x16\x01\x10\x0Fred \x01 text over sixteen bytes\r\n  \x16\x01\x10\x0Cnext\r\n", "",
       kAll, "A.ZIP red text over sixteen bytes next\r\n"},
      {"A.ZIP words words words words words\r\n  more words here.\r\n", "", 20,
       "A.ZIP words words words \r\n"},
      {"A.ZIP trailing filler\r\n  end --\r\n", "", kAll, "A.ZIP trailing filler end\r\n"},
  };
  JoinBuffers buffers;
  for (bool reversed : {false, true}) {
    for (std::size_t k = 0; k < cases.size(); ++k) {
      const Case& c = cases[reversed ? cases.size() - 1 - k : k];
      Settings settings;
      settings.no_filter_chars = c.no_filter;
      std::string alone = c.entry;
      JoinDescriptionLines(alone, c.limit, settings);
      EXPECT_EQ(alone, c.joined) << c.entry;
      std::string shared = c.entry;
      JoinDescriptionLines(shared, c.limit, settings, buffers);
      EXPECT_EQ(shared, c.joined) << c.entry << (reversed ? " (reversed)" : "");
    }
  }
}

TEST(EntryWriter, ReindentKeepsExtraIndentation) {
  struct Case {
    const char* entry;
    const char* reindented;
  };
  const Case cases[] = {
      {"X first\r\n   a\r\n     b\r\nc\r\n", "X first\r\n     a\r\n       b\r\n     c\r\n"},
      // A TAB indents like a blank; the indentation is written with blanks.
      {"X first\r\n\ta\r\n\t  b\r\n", "X first\r\n     a\r\n       b\r\n"},
  };
  for (const Case& c : cases) {
    std::string buf = c.entry;
    ReindentContinuationLines(buf, 2, 5);
    EXPECT_EQ(buf, c.reindented) << c.entry;
  }
}

}  // namespace

namespace {

TEST(EntryWriter, JoinedTextNeverOverwritesTheNextText) {
  TestArea area;
  StoreReset();
  FileEntryRec first;
  first.store_offset = StorePosition();
  StoreAppend("A.ZIP a\r\nb");  // the last line has no line break: the joined text is longer
  first.length = 10;
  const uint32_t second = StorePosition();
  StoreAppend("B.ZIP next\r\n");
  EXPECT_EQ(WriteJoinedDescription(first, 60, TestSettings()), "A.ZIP a b\r\n");
  EXPECT_EQ(StoreRead(second, 12), "B.ZIP next\r\n");
  EXPECT_EQ(StoreRead(first.store_offset, first.length), "A.ZIP a b\r\n");

  FileEntryRec third;
  third.store_offset = StorePosition();
  StoreAppend("C.ZIP one\r\n  two\r\n");
  third.length = 18;
  const uint32_t before = third.store_offset;
  WriteJoinedDescription(third, 60, TestSettings());
  EXPECT_EQ(third.store_offset, before);  // shorter: in place
  EXPECT_EQ(StoreRead(third.store_offset, third.length), "C.ZIP one two\r\n");
}

// The HTML form of a description, with and without HTMLREPLACE pairs (which take a pass of
// their own between the entities and the choice of kept characters).
TEST(EntryWriter, HtmlDescriptionForm) {
  struct Case {
    std::string text;
    bool replace;  // with the pair "ab" -> "<i>"
    std::string html;
  } cases[] = {
      {"a <b> & \"c\"\r\n", false, "a &lt;b&gt; &amp; &quot;c&quot;\r\n"},
      {"gr\x94\xE1" "e \xB0x\xFF\r\n", false, "gr&ouml;&szlig;e x\r\n"},
      // A run of up to two separators stays, a longer one is a blank; blanks with + - or =
      // behind them carry a run on.
      {"a -- b --- c ===== d\r\n", false, "a -- b c d\r\n"},
      {"x -- - y\r\n", false, "x y\r\n"},
      {"a<>b <<>> c\r\n", false, "a&lt;&gt;b c\r\n"},
      {"\"\"\" first\r\n     second  \r\n\r\n", false, "first second\r\n"},
      {"a|b ~c\x01\td\r\n", false, "ab cd\r\n"},
      {"", false, "\r\n"},
      {"  \r\n  \r\n", false, "\r\n"},
      // Blanks, line breaks and the bytes HTML drops between them give one blank; a
      // continuation line's indentation is passed several blanks at a time.
      {"a \t \x01\r\n" + std::string(31, ' ') + "b\x01 \t" + std::string(9, ' ') + "c\r\n",
       false, "a b c\r\n"},
      {"\x01 \t a\r\n", false, "a\r\n"},
      // Words longer than what is gathered before it is appended.
      {std::string(300, 'w') + " " + std::string(250, 'v') + "\r\n", false,
       std::string(300, 'w') + " " + std::string(250, 'v') + "\r\n"},
      {"ab <ab> AB\r\n", true, "<i> &lt;<i>&gt; <i>\r\n"},
      {"x --- \x84 ab\r\n", true, "x &auml; <i>\r\n"},
  };
  for (const Case& c : cases) {
    Settings settings;
    if (c.replace) settings.html_replace_list = {{"ab", "<i>"}};
    std::string text = c.text;
    FormatHtmlDescription(text, settings);
    EXPECT_EQ(text, c.html) << c.text;
  }
}

// The usual pass (no HTMLREPLACE pairs) gives what the pass by pass form gives with a pair that
// matches nothing: every byte value inside, at the start and at the end of words, at every
// place of a run of sixteen bytes, in runs of kept bytes shorter and longer than that.
TEST(EntryWriter, HtmlDescriptionOnePassAsPassByPass) {
  Settings usual;
  Settings with_pair;
  with_pair.html_replace_list = {{"#nomatch#", "x"}};
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    for (std::size_t place = 0; place < 40; ++place) {
      std::string word = std::string(place, 'k') + c + std::string(40 - place, 'Z');
      for (const std::string& text :
           {word + "\r\n", "a " + word + " 9\r\n", "x" + std::string(1, c) + " w0rd" + word,
            word.substr(0, place + 1) + " " + word.substr(place) + "\r\n  tail"}) {
        std::string one = text;
        std::string by_passes = text;
        FormatHtmlDescription(one, usual);
        FormatHtmlDescription(by_passes, with_pair);
        ASSERT_EQ(one, by_passes) << "byte " << b << " at " << place << ": " << text;
      }
    }
  }
}

TEST(EntryWriter, CommentRunsInHtmlListsFollowTheHtmlRules) {
  TestArea area;
  DosFile out;
  DeleteAndCreateFile(out, "OUT.HTM", kModeReadWrite);
  WriteHtmlCommentRun(out, " ===== New <uploads> here =====\r\n -------\r\n", TestSettings());
  CloseFileChecked(out);
  EXPECT_EQ(ReadFileBytes("OUT.HTM"), "New &lt;uploads&gt; here\r\n");
}

}  // namespace

namespace {

TEST(EntryWriter, TemplatePartsAreExpandedInTheirContext) {
  TestArea area;
  InstallTemplateVariables();
  auto templ = CompileTemplate("Area @AREATAG@FORMAT(@FILENAME)", false, "T.TPL");
  EXPECT_TRUE(TemplateHasPart(templ.get(), 0));
  EXPECT_TRUE(TemplateHasPart(templ.get(), 2));
  EXPECT_FALSE(TemplateHasPart(nullptr, 0));
  DosFile out;
  DeleteAndCreateFile(out, "OUT.TXT", kModeReadWrite);
  EXPECT_EQ(WriteTemplatePart(out, templ.get(), kCtxGroupTitle, 0, TestTemplateContext(area.where())), 11);
  EXPECT_EQ(WriteTemplatePart(out, templ.get(), kCtxListTitle, 0, TestTemplateContext(area.where())), 7);  // no area tag in a title
  CloseFileChecked(out);
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), "Area TEST\r\nArea \r\n");
}

}  // namespace
