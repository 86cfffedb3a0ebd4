/*
 * Pins down the bytes that template sources compile to, and how compiling and loading fail. A
 * compiled template has a body and an entry line, which is split off from @FORMAT(...). In both, a
 * variable becomes FFh, a code byte and its rewritten argument list, and lines end with CR LF.
 * Errors reach the tests as a RunHalt with a code, while a source with nothing to write gives a
 * null pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/run_halt.h"
#include "template/template_file.h"

namespace {

using namespace std::string_literals;

struct CompileCase {
  const char* what;
  std::string source;
  bool colour;
  std::string body;
  std::string entry;
};

// Makes control and high bytes readable in failure messages: FFh 11h prints as <FF><11>. The loop
// variable is unsigned because %X would print a negative char with leading FFs, too long for the
// hex buffer.
std::string Bytes(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    }
  }
  return out;
}

TEST(TemplateCompile, CompiledBytes) {
  // @IFEQ(abc,@AreaName,yes,no) gives FF 00, then a list holding the operator code 00 and four
  // groups, with FF 11 inside the second. Expected texts with a 00 byte need the s suffix, or they
  // would end at that byte. A colour group is 16 01 10 and an attribute: yellow on blue is 80h + 1
  // * 16 + 14 = 9Eh. With the colour flag set, 16 05 comes before each line end of the body.
  const std::vector<CompileCase> cases = {
      {"plain text", "Hello", false, "Hello\r\n", ""},
      {"both comment kinds", "/* a */ x /* b */ {c} y", false, " x  y\r\n", ""},
      {"slash at a line end is no comment", "http://host/\nnext", false,
       "http://host/\r\nnext\r\n", ""},
      {"lines ended by LF or CR alone end with CR LF", "a\nb\rc\r\n@FORMAT(x\ny)\n", false,
       "a\r\nb\r\nc\r\n", "x\r\ny\r\n"},
      {"comment end needs the exact bytes", "a /* b \n/x */c", false, "a c\r\n", ""},
      {"unclosed /* ends with its line", "x /* open\r\ny", false, "x y\r\n", ""},
      {"{{ is a literal brace", "{{a}", false, "{a}\r\n", ""},
      {"}} keeps the group as text", "{text}} z", false, "{text} z\r\n", ""},
      {"group on its own line leaves no line", "{note}\r\nline", false, "line\r\n", ""},
      {"backslash joins lines", "a \\\n   b \\\\ c", false, "a b \\ c\r\n", ""},
      {"trailing line ends and EOF byte cut", "x\r\n\r\n\x1A", false, "x\r\n", ""},
      {"variable without argument list keeps the brackets", "@AREANAME(x)", false,
       "\xFF\x11(x)\r\n", ""},
      {"bare FILENAME gets an empty option", "@FileName", false, "\xFF\x0C(())\r\n", ""},
      {"option upper-cased", "@filename(nofill)", false, "\xFF\x0C((NOFILL))\r\n", ""},
      {"backquote is not an at sign", "`AREANAME", false, "`AREANAME\r\n", ""},
      {"FILESIZE before its prefix FILES", "@FILESIZE @FILES", false,
       "\xFF\x0E() \xFF\x19\r\n", ""},
      {"IF operands upper-cased, inner variable compiled in place",
       "@IFEQ(abc,@AreaName,yes,no)", false,
       "\xFF\x00(\x00(ABC)(\xFF\x11)(yes)(no))\r\n"s, ""},
      {"IF operator codes", "@IFAND(a,b)@IFIN(1,2..3)", false,
       "\xFF\x00(\x07(A)(B)()())\xFF\x00(\x08(1)(2..3)()())\r\n"s, ""},
      {"quotes do not protect commas", "@IFNE(a,b,\"x, y\",z)", false,
       "\xFF\x00(\x01(A)(B)(x)(y))\r\n"s, ""},
      {"parameter in brackets is its own group", "@COPY((ab),2)", false,
       "\xFF\x08((ab)(2)())\r\n", ""},
      {"ADJUST characters", "@ADJUST(@AREATAG,r,10,t)", false,
       "\xFF\x03((\xFF\x12)R(10)T)\r\n", ""},
      {"SPLIT path and selectors", "@SPLIT(c:\\x.zip,,,n,e)", false,
       "\xFF\x04((C:\\X.ZIP)  NE)\r\n", ""},
      {"picture letters", "@FILESIZE(#,###K) @DATE(dd.mm.yy)", false,
       "\xFF\x0E(#,###\x05) \xFF\x24(\x01\x01.\x02\x02.\x03\x03)\r\n", ""},
      {"FLAGS marks without outer list", "@FLAGS($ new, # days $#)", false,
       "\xFF\x25(\x01 new)\r\n", ""},
      {"VAR eats the line end after it", "@VAR(x,1)\r\n  next", false,
       "\xFF\x01((X)(1))next\r\n", ""},
      {"VAR reference keeps the line end", "@VAR()\r\nnext", false,
       "\xFF\x01(()())\r\nnext\r\n", ""},
      {"FONTSTR font upper", "@FONTSTR(big,Hi)", false, "\xFF\x28((BIG)(Hi))\r\n", ""},
      {"FILEDESC numbers as hex", "@FILEDESC(31,79,5,t,>)", false,
       "\xFF\x2A(001F004F(5)(T)(>))\r\n", ""},
      {"entry line split off", "Top\n@FORMAT(@FILENAME @SHORTDESC\t\r\n)\nEnd", false,
       "Top\r\n\r\nEnd\r\n", "\xFF\x0C(()) \xFF\x29\r\n"},
      {"template of only an entry line", "@FORMAT (x)", false, "", "x\r\n"},
      {"FORMAT without a list stays text", "@FORMAT here", false, "@FORMAT here\r\n", "\r\n"},
      {"literal FFh compiles to a blank", "a\xFF\x11z", false, "a \x11z\r\n", ""},
      {"colour groups", "[yellow on blue]Hi\n[[x] [CLS][XYZ][BLACK]", true,
       "\x16\x01\x10\x9EHi\x16\x05\r\n[x] \x0C\x16\x01\x10\x80\x16\x05\r\n", ""},
      {"colour line ends stay out of the entry line", "[RED]a\r\nb\r@FORMAT(x\r\n)", true,
       "\x16\x01\x10\x84" "a\x16\x05\r\nb\x16\x05\r\n", "x\r\n"},
      {"unclosed colour group stays", "[RED [x", true, "[RED [x\x16\x05\r\n", ""},
      {"square brackets are text without the colour flag", "[RED]", false, "[RED]\r\n", ""},
  };
  for (const auto& c : cases) {
    auto rec = CompileTemplate(c.source, c.colour, "T.TPL");
    // An assert, since the next lines read through rec; a null ends the whole loop, not just this
    // case.
    ASSERT_NE(rec, nullptr) << c.what;
    EXPECT_EQ(Bytes(rec->body), Bytes(c.body)) << c.what;
    EXPECT_EQ(Bytes(rec->entry_line), Bytes(c.entry)) << c.what;
  }
}

// A source of comments alone counts as empty, but one with only an entry line, as in the table
// above, still gives a record with an empty body.
TEST(TemplateCompile, EmptyTemplatesGiveNothing) {
  for (const char* text : {"", "{c}\r\n", "/* only a comment */"})
    EXPECT_EQ(CompileTemplate(text, false, "T.TPL"), nullptr) << text;
}

TEST(TemplateCompile, ErrorsEndTheRunWithTheirCode) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"text {not closed", 234},
      {"@FILEDESC(31,79)\n@FILEDESC(31,79)", 228},
      {"@FILEDESC(,79)", 240},
      {"@FILEDESC(abc,79)", 240},
      {"@FILEDESC(40,40)", 240},
      {"@FILEDESC(31)", 240},
      {"@FILEDESC", 240},
      {"@IF(a,b,c,d)", 240},
      {"@IFXY(a,b,c,d)", 240},
  };
  for (const auto& [text, code] : cases) {
    try {
      CompileTemplate(text, false, "T.TPL");
      // Reached only when CompileTemplate returns; without it, a source that wrongly compiles
      // would pass unnoticed.
      ADD_FAILURE() << "no error for " << text;
    } catch (const RunHalt& h) {
      EXPECT_EQ(h.code, code) << text;
    }
  }
}

}  // namespace

#include "test_util.h"

namespace {

// Turns a halt into its code. A result of 0 says only that LoadTemplate returned, so a null record
// counts as loaded as well.
int LoadError(const std::string& name) {
  try {
    LoadTemplate(name, false);
  } catch (const RunHalt& h) {
    return h.code;
  }
  return 0;
}

TEST(LoadTemplate, ReadsTheFileCaseBlind) {
  TempDir dir;
  WriteFileBytes(dir.path() / "head.tpl", "@FORMAT(@FILENAME)\nTitle");
  auto rec = LoadTemplate("HEAD.TPL", false);
  ASSERT_NE(rec, nullptr);
  // Only the @FORMAT(...) text leaves the body; the line end behind it stays, hence the leading CR
  // LF.
  EXPECT_EQ(rec->body, "\r\nTitle\r\n");
  EXPECT_EQ(rec->entry_line, "\xFF\x0C(())\r\n");
  EXPECT_EQ(LoadTemplate("", false), nullptr);
  WriteFileBytes(dir.path() / "EMPTY.TPL", "");
  EXPECT_EQ(LoadTemplate("EMPTY.TPL", false), nullptr);
}

TEST(LoadTemplate, MissingAndOversizedFilesEndTheRun) {
  TempDir dir;
  EXPECT_EQ(LoadError("MISSING.TPL"), 60);
  // The limit is inclusive: a file of exactly this size loads, and one byte more halts with 240.
  WriteFileBytes(dir.path() / "MAX.TPL", std::string(kMaxTemplateFileSize, 'x'));
  EXPECT_EQ(LoadError("MAX.TPL"), 0);
  WriteFileBytes(dir.path() / "BIG.TPL", std::string(kMaxTemplateFileSize + 1, 'x'));
  EXPECT_EQ(LoadError("BIG.TPL"), 240);
}

}  // namespace
