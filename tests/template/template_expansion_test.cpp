#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "template/template_buffer.h"
#include "template/template_context_util.h"
#include "template/template_expansion.h"
#include "template/template_file.h"
#include "template/template_tables.h"

namespace {

using namespace std::string_literals;

std::vector<std::string> g_calls;

// A test IF: takes THEN when A equals B, else ELSE (raw, so the sweep expands what it holds).
void TestIf(std::string& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t mode) {
  ArgReader r = TakeArgList(buf, pos);
  r.ReadArgByte();
  std::string a = r.ReadGroupString(), b = r.ReadGroupString();
  std::string then_part = r.ReadGroupString(), else_part = r.ReadGroupString();
  a = ExpandArgString(a, ctx, context, kExpandIfOperand);
  b = ExpandArgString(b, ctx, context, kExpandIfOperand);
  g_calls.push_back("IF " + a + "=" + b);
  BufInsertString(buf, pos, a == b ? then_part : else_part);
}

void TestAreaName(std::string& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t mode) {
  g_calls.push_back("AREANAME");
  InsertValueText(buf, pos, mode == kExpandIfOperand ? "OPERAND" : "Files");
}

// An area description that holds FFh 13h (the code of AREADESC itself), inserted raw.
void TestAreaDesc(std::string& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  BufInsertString(buf, pos, "a\xFF\x13z");
}

void TestCopy(std::string& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader r = TakeArgList(buf, pos);
  std::string text = r.ReadGroupString();
  InsertValueText(buf, pos, "[" + ExpandArgString(text, ctx, context, kExpandParam) + "]");
}

void TestLong(std::string& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  InsertValueText(buf, pos, std::string(300, 'x'));
}

class TemplateExpansion : public ::testing::Test {
 protected:
  void SetUp() override {
    TemplateVarHandlers.fill(nullptr);
    TemplateVarHandlers[kVarIf] = TestIf;
    TemplateVarHandlers[kVarAreaName] = TestAreaName;
    TemplateVarHandlers[kVarAreaDesc] = TestAreaDesc;
    TemplateVarHandlers[kVarCopy] = TestCopy;
    TemplateVarHandlers[kVarOffline] = TestLong;
    g_calls.clear();
  }
  static std::string Expand(const std::string& source, uint8_t context) {
    std::string buf = CompileTemplate(source, false, "T.TPL")->body;
    ExpandTemplateCodes(buf, TestTemplateContext(), context, kExpandText);
    return buf;
  }
};

TEST_F(TemplateExpansion, TextWithoutCodesIsUnchanged) {
  std::string buf = "plain \x16\x01\x10\xFF text";  // a colour group with attribute FFh
  ExpandTemplateCodes(buf, TestTemplateContext(), kCtxListEntry, kExpandText);
  EXPECT_EQ(buf, "plain \x16\x01\x10\xFF text");
}

TEST_F(TemplateExpansion, IfIsDecidedBeforeEveryOtherVariable) {
  EXPECT_EQ(Expand("@AREANAME @IFEQ(1,1,yes,no)", kCtxGroupTitle), "Files yes\r\n");
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0], "IF 1=1");
  EXPECT_EQ(g_calls[1], "AREANAME");
}

TEST_F(TemplateExpansion, NestedIfAndVariablesInThenAreExpandedInTheSameSweep) {
  EXPECT_EQ(Expand("<@IFEQ(a,A,@IFEQ(x,y,in,@AREANAME),out)>", kCtxGroupTitle), "<Files>\r\n");
  EXPECT_EQ(Expand("<@IFEQ(a,a,[@IFEQ(x,x,@AREANAME,no)],out)>", kCtxGroupTitle),
            "<[Files]>\r\n");
  // An operand holding a higher code is expanded by the routine itself (mode 2).
  EXPECT_EQ(Expand("@IFEQ(@AREANAME,OPERAND,ok,bad)", kCtxGroupTitle), "ok\r\n");
}

TEST_F(TemplateExpansion, EveryOccurrenceIsExpandedLeftmostFirst) {
  EXPECT_EQ(Expand("@AREANAME-@AREANAME", kCtxListEntry), "Files-Files\r\n");
}

TEST_F(TemplateExpansion, ContextDecidesWhetherAVariableGivesText) {
  // AREANAME gives nothing in a list title; FILEDATE (no routine yet) and COPY still lose their
  // argument lists; OFFLINE only in list entries.
  EXPECT_EQ(Expand("[@AREANAME][@FILEDATE(dd)][@OFFLINE]", kCtxListTitle), "[][][]\r\n");
  EXPECT_EQ(Expand("[@COPY(@AREANAME)]", kCtxListTitle), "[[]]\r\n");
  EXPECT_EQ(Expand("[@COPY(@AREANAME)]", kCtxListEntry), "[[Files]]\r\n");
  EXPECT_TRUE(VarGivesTextIn(kVarFileDesc, kCtxBbsEntry));
  EXPECT_FALSE(VarGivesTextIn(kVarFileDesc, kCtxAreaHeader));
  EXPECT_FALSE(VarGivesTextIn(kVarFileBbs, kCtxDupeFirst));
  EXPECT_TRUE(VarGivesTextIn(kVarFileName, kCtxGroupTitle));
  EXPECT_TRUE(VarGivesTextIn(kVarTime, kCtxListTitle));
  EXPECT_FALSE(VarGivesTextIn(kVarFontStr, kCtxListEntry));
}

TEST_F(TemplateExpansion, InsertedTextsNeverHoldCodePairs) {
  EXPECT_EQ(Expand("@AREADESC", kCtxGroupTitle), "a \x13z\r\n");
  std::string buf = "<>";
  InsertValueText(buf, 1, "\xFF\x11");
  EXPECT_EQ(buf, "< \x11>");
}

TEST_F(TemplateExpansion, ExpandedParameterIsCutAt255) {
  std::string buf = "\xFF\x20";
  EXPECT_EQ(ExpandArgString(buf, TestTemplateContext(), kCtxListEntry, kExpandText), std::string(255, 'x'));
  buf = "\xFF\x20";
  ExpandTemplateCodes(buf, TestTemplateContext(), kCtxListEntry, kExpandText);
  EXPECT_EQ(buf.size(), 300u);  // written text grows, it is not cut
}

// A group tag that takes the place of its code pair: the colour group written behind it in the
// template loses its first byte, so the FFh that was its attribute byte becomes a code.
void TestGroupTag(std::string& buf, std::size_t pos, const TemplateContext&, uint8_t, uint8_t) {
  InsertValueText(buf, pos, "G");
}

TEST_F(TemplateExpansion, CodesThatAnExpansionMakesOrUnmakesAreSeenByLaterCodes) {
  TemplateVarHandlers[kVarGroupTag] = TestGroupTag;
  // FF 16h is GROUPTAG; 16h 01h 10h FFh would be a colour group with attribute FFh, so the
  // OFFLINE pair (FFh 20h) behind it counts only once GROUPTAG has taken its place.
  std::string buf = "\xFF\x16\x01\x10\xFF\x20";
  ExpandTemplateCodes(buf, TestTemplateContext(), kCtxListEntry, kExpandText);
  EXPECT_EQ(buf, "G\x01\x10" + std::string(300, 'x'));
  // AREADESC inserts "a FF 13h z" raw; its FFh is made a blank, and the group tag behind it is
  // still expanded.
  buf = "\xFF\x13|\xFF\x16";
  ExpandTemplateCodes(buf, TestTemplateContext(), kCtxGroupTitle, kExpandText);
  EXPECT_EQ(buf, "a \x13z|G");
}

TEST(TemplateBuffer, CodePairsInHoldsEveryCodeFindCodePairFinds) {
  const std::vector<std::string> buffers = {
      "", "\xFF", "plain", "a\xFF\x05", "\xFF\xFF\x05", "\x16\x01\x10\xFF\x05",
      "\x16\x01\x10\xFF\xFF\x07", "x\xFF\x2a\xFF\x00y\xFF", "\xFF\x3f\xFF\x40\xFF\x16\x01\x10\xFF\x11",
  };
  for (const std::string& buf : buffers) {
    const uint64_t present = CodePairsIn(buf);
    for (int code = 0; code < 64; ++code)
      EXPECT_EQ(((present >> code) & 1u) != 0,
                FindCodePair(buf, static_cast<uint8_t>(code)) != std::string::npos)
          << "code " << code << " in buffer of " << buf.size() << " bytes";
  }
}

TEST(TemplateBuffer, GroupReadersSkipBracketsThatAreCodes) {
  std::size_t length = 0;
  std::string group = "(a\xFF)b\xFF(c)rest";
  EXPECT_EQ(CopyParenGroup(group, 0, length), "a\xFF)b\xFF(c");
  EXPECT_EQ(length, 9u);
  EXPECT_EQ(ParenGroupLength("(open", 0), 5u);
  ArgReader r;
  r.args = "(x)L001Fzz12";
  EXPECT_EQ(r.ReadGroupString(), "x");
  EXPECT_EQ(r.ReadArgByte(), 'L');
  EXPECT_EQ(r.ReadHex4(), 31);
  EXPECT_EQ(r.ReadHex4(), 0);
  EXPECT_EQ(r.pos, r.args.size());
  std::string buf = "ab(" + std::string(300, 'y') + ")cd";
  EXPECT_EQ(TakeParenArgString(buf, 2).size(), 255u);
  EXPECT_EQ(buf, "abcd");
}

}  // namespace
