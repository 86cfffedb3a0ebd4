// The manual pages against the programs' own tables: every command-line option, configuration
// and area-file keyword, template variable and exit code that the code knows has its line in
// the pages, so a new one added without its documentation fails here.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/area_file.h"
#include "config/config_blocks.h"
#include "config/config_keywords.h"
#include "config/config_reader.h"
#include "config/list_defs.h"
#include "foundation/error_text.h"
#include "kordex/kordex_config.h"
#include "kordex/kordex_run.h"
#include "platform/dos_errors.h"
#include "platform/signals.h"
#include "tabulon/startup.h"
#include "template/template_tables.h"

namespace {

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '@' || c == '?' || c == '$' || c == '%' || c == '_' || c == '.' || c == '-';
}

// The words of a text: runs of name characters, without the dots that end a sentence.
std::set<std::string> WordsOf(const std::string& text) {
  std::set<std::string> words;
  std::string word;
  auto flush = [&] {
    while (!word.empty() && word.back() == '.') word.pop_back();
    if (!word.empty()) words.insert(word);
    word.clear();
  };
  for (char c : text) {
    if (IsWordChar(c))
      word += c;
    else
      flush();
  }
  flush();
  return words;
}

// A roff line as a reader sees it: font changes and joins dropped, escapes turned into their
// characters; a request keeps its arguments, without its name.
std::string PlainLine(std::string line) {
  static const std::pair<std::string_view, std::string_view> kEscapes[] = {
      {"\\fB", ""}, {"\\fI", ""}, {"\\fR", ""}, {"\\fP", ""}, {"\\c", ""},  {"\\-", "-"},
      {"\\(dq", "\""}, {"\\(aq", "'"}, {"\\(bu", " "}, {"\\e", "\\"}, {"\\&", ""},
  };
  for (const auto& [from, to] : kEscapes) {
    for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at)) {
      line.replace(at, from.size(), to);
      at += to.size();
    }
  }
  if (!line.empty() && line[0] == '.') {
    std::size_t blank = line.find(' ');
    line = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  }
  return line;
}

// One manual page: the words of its tags (.TP and .TQ items) and headings, the words of each
// section, and all its words.
struct ManualPage {
  std::set<std::string> tag_words;
  std::map<std::string, std::set<std::string>> section_words;
  std::set<std::string> words;
};

ManualPage ReadPage(const std::string& name) {
  std::ifstream in(std::string(TABULON_DOCS_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << "no manual page " << name;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A backslash at the end of a line joins the next one.
  for (std::size_t at = text.find("\\\n"); at != std::string::npos; at = text.find("\\\n", at))
    text.erase(at, 2);

  ManualPage page;
  std::istringstream lines(text);
  std::string line, section;
  bool tag_next = false;
  while (std::getline(lines, line)) {
    const bool request = !line.empty() && line[0] == '.';
    const std::string plain = PlainLine(line);
    const std::set<std::string> words = WordsOf(plain);
    if (request && (line.rfind(".SH", 0) == 0)) {
      section = plain;
      if (section.size() >= 2 && section.front() == '"') section = section.substr(1, section.size() - 2);
    }
    if (tag_next || line.rfind(".SH", 0) == 0 || line.rfind(".SS", 0) == 0)
      page.tag_words.insert(words.begin(), words.end());
    tag_next = line.rfind(".TP", 0) == 0 || line.rfind(".TQ", 0) == 0;
    page.section_words[section].insert(words.begin(), words.end());
    page.words.insert(words.begin(), words.end());
  }
  return page;
}

template <class Words>
void ExpectTagged(const ManualPage& page, const std::string& page_name, const Words& words,
                  std::string_view prefix = "") {
  for (const auto& word : words) {
    const std::string wanted = std::string(prefix) + std::string(word);
    EXPECT_TRUE(page.tag_words.count(wanted))
        << page_name << " has no line of its own for " << wanted;
  }
}

template <class Words>
void ExpectMentioned(const ManualPage& page, const std::string& page_name, const Words& words) {
  for (const auto& word : words)
    EXPECT_TRUE(page.words.count(std::string(word))) << page_name << " never names " << word;
}

void ExpectExitCodes(const ManualPage& page, const std::string& page_name,
                     const std::set<int>& codes) {
  auto section = page.section_words.find("EXIT STATUS");
  ASSERT_NE(section, page.section_words.end()) << page_name << " has no EXIT STATUS";
  for (int code : codes)
    EXPECT_TRUE(section->second.count(std::to_string(code)))
        << "the exit status table of " << page_name << " lacks " << code;
}

// The codes whose message a text table gives (any code without one reads "Unknown error").
std::set<int> CodesWithText(void (*error_text)(int, std::string&)) {
  std::set<int> codes;
  for (int code = 1; code < 300; ++code) {
    std::string text;
    error_text(code, text);
    if (text != "Unknown error") codes.insert(code);
  }
  return codes;
}

std::vector<std::string> Letters(const std::string& letters) {
  std::vector<std::string> out;
  for (char c : letters) out.emplace_back(1, c);
  return out;
}

TEST(ManualPages, EveryOptionHasItsLine) {
  ExpectTagged(ReadPage("tabulon.1"), "tabulon.1", Letters(TabulonOptionLetters()), "-");
  ExpectTagged(ReadPage("kordex.1"), "kordex.1", Letters(KordexOptionLetters()), "-");
}

TEST(ManualPages, EveryConfigurationKeywordHasItsLine) {
  const ManualPage page = ReadPage("tabulon.cfg.5");
  const std::string name = "tabulon.cfg.5";
  ExpectTagged(page, name, TopLevelKeywordWords());
  ExpectTagged(page, name, ConditionWords());
  ExpectTagged(page, name, FileListKeywordWords());
  ExpectTagged(page, name, FileListTypeWords());
  ExpectTagged(page, name, ArchiverKeywordWords());
  ExpectTagged(page, name, OkFileKeywordWords());
  ExpectTagged(page, name, AreaFileKeywordWords());
  // Kordex takes a few of them: its page names each, the configuration's page explains it.
  ExpectTagged(page, name, KordexConfigKeywordWords());
  ExpectMentioned(ReadPage("kordex.1"), "kordex.1", KordexConfigKeywordWords());
}

TEST(ManualPages, EveryTemplateVariableHasItsLine) {
  const ManualPage page = ReadPage("tabulon-templates.5");
  const std::string name = "tabulon-templates.5";
  ExpectTagged(page, name, TemplateVarNames, "@");
  ExpectMentioned(page, name, IfOperatorNames);
  ExpectMentioned(page, name, ColourNames);
}

TEST(ManualPages, EveryExitCodeIsInTheTables) {
  std::set<int> tabulon = CodesWithText(GetErrorText);
  for (ExitCode code : {ExitCode::kDone, ExitCode::kHelpShown, ExitCode::kHandleLimitFailed})
    tabulon.insert(CodeOf(code));
  // What the caller sees of a code above 255.
  tabulon.insert(CodeOf(ExitCode::kHandleLimitFailed) & 0xFF);
  // A file that the run must create and cannot ends it with the system's reason.
  for (int err = 1; err < 134; ++err) {
    tabulon.insert(DosErrorFromErrno(err, false));
    tabulon.insert(DosErrorFromErrno(err, true));
  }
  ExpectExitCodes(ReadPage("tabulon.1"), "tabulon.1", tabulon);

  std::set<int> kordex = CodesWithText(GetKordexErrorText);
  for (ExitCode code : {ExitCode::kDone, ExitCode::kHelpShown}) kordex.insert(CodeOf(code));
  ExpectExitCodes(ReadPage("kordex.1"), "kordex.1", kordex);

  std::set<int> glyphed = {CodeOf(ExitCode::kDone), CodeOf(ExitCode::kTerminalGone)};
  for (StopSignal signal : {StopSignal::kTerminate, StopSignal::kHangUp})
    glyphed.insert(CodeOf(SignalExitCode(StopSignalNumber(signal))));
  ExpectExitCodes(ReadPage("glyphed.1"), "glyphed.1", glyphed);
}

}  // namespace
