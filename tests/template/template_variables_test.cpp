/*
 * Runs the variable routines end to end: a source text is compiled, expanded in a given context
 * and compared as plain text. The template context holds pointers to records kept by the fixture
 * or the test, and tests change those records, the context or the shared settings between calls to
 * Expand. The result thus depends on the arguments, the context number and the state behind ctx_.
 */
#include "template/template_variables.h"

#include <gtest/gtest.h>

#include "foundation/area_records.h"
#include "foundation/defines.h"
#include "foundation/file_base_state.h"
#include "foundation/file_entry.h"
#include "foundation/list_records.h"
#include "foundation/settings.h"
#include "support/fresh_context.h"
#include "template/files_bbs_line.h"
#include "template/template_expansion.h"
#include "template/template_file.h"
#include "template/template_context.h"

namespace {

class Variables : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTemplateVariables();
    division_ = NewDivisionRec(areas_);
    division_->tag = "DIV.SUB";
    division_->title = "Sub division";
    area_ = NewAreaRec(areas_);
    area_->tag = "TOOLS";
    area_->description = "Tools & more";
    area_->download_dir = "C:\\FILES\\TOOLS\\";
    // The context keeps pointers, so a test can change area_ or totals_ later and the next Expand
    // sees the new values.
    ctx_.where = {area_, division_};
    ctx_.defines = &TestSettings().define_list;  // IF and VAR read and set the settings' defines
    ctx_.bbs_totals = &totals_;
    ctx_.texts = &texts_;
  }

  std::string Expand(const std::string& text, uint8_t context) const {
    auto templ = CompileTemplate(text, false, "T.TPL");
    // A source that compiles to nothing gives a null record, taken here as empty text. The
    // compiler ends the body with CR LF; one such pair is cut below so that the expected texts can
    // leave it out.
    std::string body = templ ? templ->body : "";
    ExpandTemplateCodes(body, ctx_, context, kExpandText);
    if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0) body.resize(body.size() - 2);
    return body;
  }

  AreaFileState areas_;
  AreaRec* area_ = nullptr;
  DivisionRec* division_ = nullptr;
  BbsLineTexts texts_;
  AreaBbsTotalsRec totals_;  // the area's FILES.BBS totals the variables read
  TemplateContext ctx_{TestSettings()};
};

TEST_F(Variables, TextRoutines) {
  // Operands compare as numbers where they can: 007 equals 7, and 2 is less than 10, which a text
  // comparison would deny. COPY counts from 1, so 3,2 of ABCDEF gives CD, while 0,0 gives the
  // whole text. VAR sets COUNT in time for the reference behind it to read 12.
  struct Case {
    const char* text;
    uint8_t context;
    const char* expanded;
  } cases[] = {
      {"@IFEQ(007,7,yes,no)", 5, "yes"},
      {"@IFEQ(abc,ABC,yes,no)", 5, "yes"},
      {"@IFEQ(-1,-1,yes,no)", 5, "yes"},
      {"@IFIN(5,1..9,in,out)", 5, "in"},
      {"@IFIN(5,9..1,in,out)", 5, "in"},
      {"@IFIN(0,1..9,in,out)", 5, "out"},
      {"@IFOR(0,0,yes,no)", 5, "no"},
      {"@IFOR(0,,yes,no)", 5, "yes"},
      {"@IFLS(2,10,yes,no)", 5, "yes"},
      {"@IFEQ(1,1,@IFEQ(2,2,both,inner),outer)", 5, "both"},
      {"[@ADJUST(abc,R,5)]", 5, "[  abc]"},
      {"[@ADJUST(abcdef,L,3,T)]", 5, "[abc]"},
      {"@COPY(ABCDEF,0,2)|@COPY(ABCDEF,0,0)|@COPY(ABCDEF,3,2)", 5, "AB|ABCDEF|CD"},
      {"@ARGLEN(hello)", 5, "5"},
      {"@SPLIT(C:\\FILES\\X.ZIP,,,N,E)|@SPLIT(C:\\FILES\\X.ZIP,D,P)|@SPLIT(X.ZIP,D)", 5,
       "X.ZIP|C:\\FILES\\|"},
      {"@VAR(COUNT,12)[@VAR(%COUNT%)]", 5, "[12]"},
      {"@AREANAME @AREATAG @GROUPTAG(LAST) @GROUPDESC", 5, "DIV.SUB.TOOLS TOOLS SUB Sub division"},
      {"[@AREATAG]", 11, "[]"},
      {"@FILEBBS|@FILEBBS(LOCASE)", 5, "C:\\FILES\\TOOLS\\FILES.BBS|c:\\files\\tools\\files.bbs"},
      {"@PROGNAME", 11, "TABULON v3.10"},
      {"[@FILES|@BYTES|@NEWFNAME]", 5, "[||]"},  // no list, no statistics record
      {"@AREANAME(x)", 5, "DIV.SUB.TOOLS(x)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text, c.context), c.expanded) << c.text;
}

TEST_F(Variables, HtmlOutputEscapesAndMaps) {
  ctx_.output.html = true;
  TestSettings().http_map_path_list = {{"C:\\FILES", "/pub"}};
  EXPECT_EQ(Expand("@HTML(a<b>&\"c)", 5), "a&lt;b&gt;&amp;&quot;c");
  // The path prefix is matched without regard to case and at both places it occurs; the backslash
  // behind it stays.
  EXPECT_EQ(Expand("@MAP(C:\\FILES\\A c:\\files\\B,HTTP)", 5), "/pub\\A /pub\\B");
  // The text is two short of the width 5, so two blanks are added, each as an entity; the width
  // counts characters, not the length of the entities.
  EXPECT_EQ(Expand("@ADJUST(abc,R,5)", 5), "&nbsp;&nbsp;abc");
  EXPECT_EQ(Expand("@UNIXSTYLE(C:\\FILES\\A.ZIP,LOCASE)", 5), "c:/files/a.zip");
  EXPECT_EQ(Expand("@FILEBBS", 5), "C:\\FILES\\TOOLS\\FILES.HTM");
}

TEST_F(Variables, PerAreaTotalsAndTheListTitle) {
  totals_.file_count = 3;
  totals_.bytes = 2048;
  totals_.newest_name = "NEW.ZIP";
  EXPECT_EQ(Expand("@FILES @BYTES(#) @NEWFNAME", 6), "3 2048 NEW.ZIP");
  ctx_.output.per_area_footer = true;  // footers of the per-area outputs read the same totals
  EXPECT_EQ(Expand("@FILES @NEWFNAME", 5), "3 NEW.ZIP");
  ListRec list;
  list.type = kListNew;
  list.title = "New files";
  list.days = 14;
  ctx_.output.list = &list;
  // LISTTYP gives the list's title as text but its type as an IF operand, so one call yields New
  // files and the other equals NEW.
  EXPECT_EQ(Expand("@LISTTYP|@IFEQ(@LISTTYP,NEW,new,other)|@NEWFDAYS", 5), "New files|new|14");
}

TEST_F(Variables, EntryVariables) {
  FileEntryRec entry;
  entry.file_name = "A.ZIP";
  entry.size = 1234;
  // A DOS date in the upper 16 bits: year 1980 + 19, month 5, day 30. The time in the lower half
  // is zero.
  entry.stamp = (uint32_t{19} << 9 | 5 << 5 | 30) << 16;
  ctx_.entry = &entry;
  TestSettings().offline_text = "offline";
  EXPECT_EQ(Expand("@FILESIZE(#) @FILEDATE(DD.MM.YYYY) @OFFLINE", 2), "1234 30.05.1999 offline");
  EXPECT_EQ(Expand("[@FILESIZE(#)]", 3), "[]");  // FILES.BBS of an area that is not DATELIST
  area_->type = kAreaTypeDateList;
  EXPECT_EQ(Expand("[@FILESIZE(#)]", 3), "[1234]");
  // The path written in front of the name belongs to the entry, not to a later header.
  texts_.path_text = "D:\\CD\\";
  EXPECT_EQ(Expand("@FILEPATH|", 3), "D:\\CD\\|");
  EXPECT_EQ(Expand("@FILEPATH|", 6), "C:\\FILES\\TOOLS\\|");
}

}  // namespace
