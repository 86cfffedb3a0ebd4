#include "template/entry_line.h"

#include <gtest/gtest.h>

#include "filebase/area_test_util.h"
#include "foundation/file_entry.h"
#include "foundation/list_records.h"
#include "template/entry_writer.h"
#include "template/files_bbs_line.h"
#include "template/template_expansion.h"
#include "template/template_file.h"
#include "template/template_tables.h"
#include "template/template_context_util.h"
#include "template/template_variables.h"

namespace {

struct LineCase {
  const char* format;       // the @FORMAT argument
  bool colour_groups;       // compiled as a BBSHEADER template
  bool by_pieces;           // expanded piece by piece
  bool same_for_every_list;
  bool same_for_lists_and_pages;  // the same text in a list's entry as in a page's
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.format; }

class EntryLineTable : public ::testing::TestWithParam<LineCase> {};

// Whatever the line, its pieces expand to the bytes the expansion code by code gives, and leave
// the same place and prefix for the description, in every kind of entry output.
TEST_P(EntryLineTable, ExpandsAsTheWholeLineDoes) {
  const LineCase& c = GetParam();
  TestArea area;
  InstallTemplateVariables();
  area.area().description = "Tools \x16\x01\x10 and (more";  // a value holding a colour start
  FileEntryRec entry;
  entry.file_name = "TOOL.ZIP";
  entry.size = 12345;
  entry.stamp = 0x5A210000;
  ListRec list;
  list.title = "All files";
  const std::shared_ptr<TemplateRec> templ =
      CompileTemplate(std::string("@FORMAT(") + c.format + ")", c.colour_groups, "T.TPL");
  ASSERT_NE(templ, nullptr);
  const CompiledEntryLine& line = templ->entry_pieces;
  EXPECT_EQ(line.text, templ->entry_line);
  EXPECT_EQ(line.by_pieces, c.by_pieces);
  EXPECT_EQ(line.same_for_every_list, c.same_for_every_list);
  EXPECT_EQ(line.same_for_lists_and_pages, c.same_for_lists_and_pages);

  for (const uint8_t context : {kCtxListEntry, kCtxBbsEntry}) {
    for (const bool html : {false, true}) {
      TemplateContext ctx = TestTemplateContext(area.where());
      ctx.entry = &entry;
      ctx.output.html = html;
      ctx.output.list = &list;
      BbsLineTexts texts;
      std::string parsed = "TOOL.ZIP  A tool (for all)\r\n +more\r\n";
      ParseFilesBbsLine(parsed, context == kCtxBbsEntry, ctx, texts);
      ctx.texts = &texts;

      EntryWriterState whole_state;
      whole_state.has_description = true;
      ctx.layout = &whole_state;
      std::string whole = templ->entry_line;
      ExpandTemplateCodes(whole, ctx, context, kExpandText);

      EntryWriterState pieces_state;
      pieces_state.has_description = true;
      ctx.layout = &pieces_state;
      std::string pieces = "left from the entry before";
      ExpandEntryLine(line, ctx, context, pieces);

      const std::string where = std::string(c.format) + " context " + std::to_string(context) +
                                (html ? " html" : "");
      EXPECT_EQ(pieces, whole) << where;
      EXPECT_EQ(pieces_state.desc_pos, whole_state.desc_pos) << where;
      EXPECT_EQ(pieces_state.line_start, whole_state.line_start) << where;
      EXPECT_EQ(pieces_state.prefix, whole_state.prefix) << where;
      EXPECT_EQ(pieces_state.free_download_length, whole_state.free_download_length) << where;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EntryLineTable,
    ::testing::Values(
        LineCase{"@FILENAME @FILESIZE(#,###,###) @FILEDATE(mm-dd-yy) @FILEDESC(31,79,0,,)", false,
                 true, true, true},
        // FILEPATH shows the path of a page's entry line; FREEDWNLD gives text in a page only.
        LineCase{"<a href='@FILEPATH@FILENAME(NOFILL)'>@FILENAME</a>@DLCOUNTER@FREEDWNLD "
                 "@FILEDESC(30,78,3,T,| )",
                 false, true, true, false},
        LineCase{"@FILENAME @FREEDWNLD @FILEDESC(31,79,0,,)", false, true, true, false},
        LineCase{"@UNIXSTYLE(@FILEPATH) @FILENAME @FILEDESC(31,79,0,,)", false, true, true, false},
        // OFFLINE gives text in a list only.
        LineCase{"@FILENAME @OFFLINE @FILEDESC(31,79,0,,)", false, true, true, false},
        LineCase{"@ADJUST(@FILENAME,R,14,T) @COPY(@SHORTDESC,3,10) @AREADESC @FILEDESC(31,79,0,,)",
                 false, true, true, true},
        LineCase{"@AREATAG (@AREADESC) @FLAGS(x) @FILEDESC(20,60,3,TF,)", false, true, true, true},
        // A variable in FILEDESC's list is replaced before FILEDESC reads it.
        LineCase{"@AREATAG @FILEDESC(20,60,@AREATAG,TF,)", false, false, true, true},
        // ARGLEN stands inside ADJUST's list and has the lower code: replaced first.
        LineCase{"@ADJUST(@AREATAG,L,@ARGLEN(abcdef),T) @FILEDESC(31,79,0,,)", false, false, true,
                 true},
        LineCase{"@IFEQ(@FILENAME,TOOL.ZIP,yes,no) @FILEDESC(31,79,0,,)", false, false, false,
                 true},
        LineCase{"@VAR(X,@FILENAME)%X% @FILEDESC(31,79,0,,)", false, false, false, true},
        LineCase{"@LISTTYP @CURNUMBER @FILENAME @FILEDESC(31,79,0,,)", false, true, false, false},
        LineCase{"@FILENAME @FILESIZE(#,###.#k) @FILESIZE @FILEDESC(31,79,0,,)", false, true, true,
                 true},
        LineCase{"[yellow on blue]@FILENAME[RED] @FILESIZE(#) @FILEDESC(31,79,0,,)", true, true,
                 true, true},
        // FILEDESC's prefix, read once when the line is compiled: one with brackets, and one
        // on the second line of the entry (its line starts behind the line break CRLF gives).
        LineCase{"@FILENAME (x) @FILEDESC(31,79,0,T,(a) [b] )", false, true, true, true},
        LineCase{"@FILENAME@CRLF  > @FILEDESC(4,79,2,,:: )", false, true, true, true},
        LineCase{"@FILENAME(NOFILL)| @FILENAME(x) @FILEDESC(31,79,0,,)", false, true, true, true}));

// FILENAME at the end of the pieces expanded so far (where the pieces put it) gives the bytes
// it gives amid the whole line: names with a path, entities, an apostrophe, a code byte, blanks
// behind them, names shorter, as long as and longer than the name column, columns past the
// longest text, with and without NOFILL, in lists and pages, plain and HTML.
TEST(EntryLineFileName, AtTheEndAsAmidTheLine) {
  TestArea area;
  InstallTemplateVariables();
  const char* const names[] = {"TOOL.ZIP", "ABCDEFGH.ZIP", "VERYLONGNAME.ZIP", "A&B'C<D>.ZIP",
                               "X\xFFY.ZIP", "\x8E\x99\xE1.ZIP", "SP.ZIP  "};
  const char* const entries[] = {"TOOL.ZIP  A tool\r\n",
                                 "/PUB/FILES/SUB\\LONGNAME.ZIP  In a folder\r\n",
                                 "A&B'C.ZIP   Signs\r\n", "\x8E\x99.ZIP Umlauts\r\n",
                                 "TWELVECHARS1.ZIP\tTab\r\n"};
  const char* const formats[] = {"@FILENAME @FILEDESC(31,79,0,,)",
                                 "@FILENAME(NOFILL)|@FILENAME(x) @FILEDESC(31,79,0,,)"};
  for (const char* format : formats) {
    const auto templ = CompileTemplate(std::string("@FORMAT(") + format + ")", false, "T.TPL");
    ASSERT_NE(templ, nullptr) << format;
    ASSERT_TRUE(templ->entry_pieces.by_pieces) << format;
    for (const char* name : names)
      for (const char* entry_text : entries)
        for (const uint16_t width : {uint16_t{12}, uint16_t{20}, uint16_t{300}})
          for (const uint8_t context : {kCtxListEntry, kCtxBbsEntry})
            for (const bool html : {false, true}) {
              FileEntryRec entry;
              entry.file_name = name;
              TemplateContext ctx = TestTemplateContext(area.where());
              ctx.entry = &entry;
              ctx.output.html = html;
              ctx.output.file_name_width = width;
              BbsLineTexts texts;
              std::string parsed = entry_text;
              ParseFilesBbsLine(parsed, context == kCtxBbsEntry, ctx, texts);
              ctx.texts = &texts;
              EntryWriterState state;
              ctx.layout = &state;
              std::string whole = templ->entry_line;
              ExpandTemplateCodes(whole, ctx, context, kExpandText);
              std::string pieces;
              ExpandEntryLine(templ->entry_pieces, ctx, context, pieces);
              EXPECT_EQ(pieces, whole) << format << " | " << name << " | " << entry_text
                                       << " width " << width << " context " << int{context}
                                       << (html ? " html" : "");
            }
  }
}

// The argument lists of FILEDESC and FILENAME are read when the line is compiled unless they
// hold a code byte; the parameter kept is the one the routine reads from the expanded line.
TEST(EntryLineArguments, AreReadOnceFromAListWithoutCodes) {
  struct Case {
    const char* format;
    uint8_t code;
    bool read;
    const char* arg;
  };
  const Case cases[] = {
      {"@FILENAME @FILEDESC(31,79,0,,| x)", kVarFileDesc, true, "| x"},
      {"@FILENAME @FILEDESC(31,79,0,,)", kVarFileDesc, true, ""},
      {"@FILENAME @FILEDESC(31,79,0,,(a) b)", kVarFileDesc, true, "(a) b"},
      {"@FILENAME(nofill) @FILEDESC(31,79,0,,)", kVarFileName, true, "NOFILL"},
      {"@FILENAME @FILEDESC(31,79,0,,)", kVarFileName, true, ""},
      // (The picture as compiled: its scale letter is a code.)
      {"@FILENAME @FILESIZE(#,###.#k) @FILEDESC(31,79,0,,)", kVarFileSize, true, "#,###.#\x05"},
      {"@FILENAME @FILESIZE @FILEDESC(31,79,0,,)", kVarFileSize, true, ""},
      // A variable in the list: the line is expanded the general way, nothing is read.
      {"@AREATAG @FILEDESC(20,60,@AREATAG,TF,)", kVarFileDesc, false, ""},
  };
  for (const Case& c : cases) {
    const auto templ = CompileTemplate(std::string("@FORMAT(") + c.format + ")", false, "T.TPL");
    ASSERT_NE(templ, nullptr) << c.format;
    const EntryLinePiece* found = nullptr;
    for (const EntryLinePiece& piece : templ->entry_pieces.pieces)
      if (piece.code == c.code) found = &piece;
    EXPECT_EQ(found != nullptr && found->arg_read, c.read) << c.format;
    if (found != nullptr && c.read) {
      EXPECT_EQ(found->arg, c.arg) << c.format;
    }
  }
}

// The settings of the line's FILEDESC and FILEDATE are read when it is compiled; a line without
// them has the defaults.
TEST(EntryLineSettings, AreReadOnceWhenTheLineIsCompiled) {
  CompiledEntryLine line;
  const auto compiled = CompileTemplate(
      "@FORMAT(@FILENAME @FILEDATE(dd.mm.yyyy) @FILEDESC(20,60,4,TF,> ))", false, "T.TPL");
  ASSERT_NE(compiled, nullptr);
  const CompiledEntryLine& settings = compiled->entry_pieces;
  EXPECT_EQ(settings.desc.column, 20);
  EXPECT_EQ(settings.desc.width, 60);
  EXPECT_TRUE(settings.desc.cut_first);
  EXPECT_TRUE(settings.desc.keep_cut);
  EXPECT_TRUE(settings.max_lines_fixed);
  EXPECT_EQ(settings.max_lines, 4);
  EXPECT_TRUE(settings.has_file_date);
  std::string picture;
  EXPECT_EQ(ReadFileDescSettings(compiled.get(), picture).column, 20);
  EXPECT_EQ(picture, settings.date_picture);
  EXPECT_FALSE(picture.empty());

  CompileEntryLine("plain\r\n", line);
  EXPECT_EQ(line.desc.column, 31);
  EXPECT_EQ(line.desc.width, 79);
  EXPECT_FALSE(line.desc.cut_first);
  EXPECT_EQ(line.max_lines, 0);
  EXPECT_FALSE(line.has_file_date);
  EXPECT_TRUE(line.date_picture.empty());
}

}  // namespace
