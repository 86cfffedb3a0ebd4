/*
 * Checks the lookup of message texts by error code and the exact bytes of the help texts.
 * GetErrorText writes into the caller's string; for codes 251 and 252 it also takes a name from
 * the shared run state, which therefore has to be set before the call.
 */
#include "foundation/error_text.h"

#include <gtest/gtest.h>

#include "foundation/run_state.h"

namespace {

struct TextCase {
  int code;
  const char* text;
};

TEST(ErrorTextTest, TableTextsStandLetterForLetter) {
  // The spelling is part of the expected value, so a text corrected only here no longer matches.
  const TextCase cases[] = {
      {2, "File not found"},
      {15, "Ivalid drive number"},
      {151, "Unknow unit"},
      {160, "Device write foult"},
      {203, "Heap overflow (not enough memory)"},
      {208, "Can't process controlfile greater 32Kb"},
      {228, "More then one @FileDesc() defined"},
      {230, "To many parameter for FILE selection"},
      {235, "To many indexlists defined ! (5 max)"},
      {240, "Invalid or unknow parameter in configuration"},
      {248, "FileDivisonEnd without Begin"},
      {250, "Unexpected end of file. FileDivison not closed !"},
      {253, "User break"},
      {254, "Missing parameter"},
      {0x10000 + 2, "File not found"},  // the code is taken as 16 bits
      {7, "Unknown error"},
      {255, "Unknown error"},
      {300, "Unknown error"},
  };
  for (const TextCase& c : cases) {
    // The preset value exposes a call that leaves the string untouched.
    std::string text = "old";
    GetErrorText(c.code, text);
    EXPECT_EQ(text, c.text) << c.code;
  }
}

TEST(ErrorTextTest, ContextCodesCarryTheName) {
  ::Run().error_context_text = "NEW.CFG";
  std::string text;
  GetErrorText(252, text);
  EXPECT_EQ(text, "Can't find configfile (NEW.CFG)");
  ::Run().error_context_text = "C:\\BBS\\X";
  GetErrorText(251, text);
  EXPECT_EQ(text, "Illegal directory (C:\\BBS\\X)");
}

TEST(ErrorTextTest, CodeZeroLeavesTheTextAlone) {
  std::string text = "kept";
  GetErrorText(0, text);
  EXPECT_EQ(text, "kept");
  // The low 16 bits of 0x10000 are 0, so this counts as code 0 too.
  GetErrorText(0x10000, text);
  EXPECT_EQ(text, "kept");
}

TEST(ErrorTextTest, HelpTextsAreByteExact) {
  std::string all;
  for (std::string_view part : kHelpTexts) all += part;
  EXPECT_EQ(all.size(), 762u);
  EXPECT_EQ(kHelpTexts[0].substr(0, 25), " Commandline parameter:\r\n");
  // The literal is split after \x7F because the following d is a hex digit and would be read into
  // the escape.
  EXPECT_NE(all.find("  ~-C~\x7F" "d:\\path\\config.ext\x7F - alternate configfile to use\r\n"),
            std::string::npos);
  EXPECT_NE(all.find("\r\n" + std::string(25, ' ') + "the \"NoDescription\" strings\r\n"),
            std::string::npos);
  EXPECT_EQ(kHelpTexts[1].substr(0, 5), "  ~-S");
  EXPECT_EQ(kHelpTexts[2].substr(0, 5), "  ~-M");
  EXPECT_EQ(kHelpTexts[3].substr(0, 5), "  ~-T");
  // The last help line ends without a line break.
  EXPECT_EQ(all.substr(all.size() - 36), "  ~-?~                   - this help");
}

}  // namespace
