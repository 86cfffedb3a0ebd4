// The per-area outputs beside FILES.BBS, written by the real tabulon: ftp index files (DELETE,
// paths outside the file base, two spellings of one directory), the per-area HTML list (checked
// with tidy and a headless chromium), and write failures that keep the old file. (The OK files'
// lines: tests/filebase/ok_file_output_test.cpp.)
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/rewrite_test_util.h"

namespace {

namespace fs = std::filesystem;

const std::string kEntryFormat = "@FORMAT(@FILENAME @FILEDESC(31,79,0,,))";

// FTP.TPL writes "Index" and one line per entry; FOOT.TPL "End".
void FtpTemplates(const SmallBase& base) {
  base.Write("FTP.TPL", "Index\r\n" + kEntryFormat);
  base.Write("FOOT.TPL", "End\r\n");
}

TEST(AreaOutputsRun, FtpIndexPerDirectoryAndDelete) {
  SmallBase base;
  base.Config(
      "FTPINDEXLIST AREA UTIL INDEX.TXT\r\nFTPINDEXLIST AREA GAMES INDEX.TXT DELETE\r\n"
      "FTPHEADER AREA * FTP.TPL\r\nFTPFOOTER AREA * FOOT.TPL\r\n"
      "MOVEOLDFILE AREA UTIL 5000 OLD\\ ADDMOVEPATH\r\nHTMLBBSHEADER AREA UTIL HTML.TPL\r\n");
  FtpTemplates(base);
  base.Write("HTML.TPL", "<body><pre>\r\n@FORMAT(@FILEPATH@FILENAME @FILEDESC(31,79,0,,))");
  base.Areas(SmallBase::Area("UTIL", "FILES") + SmallBase::Area("GAMES", "GAMES"));
  base.File("FILES/A.ZIP", "aaaa", "2020-01-02");
  base.File("FILES/SUB/S.ZIP", "s", "2020-01-02");
  base.File("FILES/OLD.ZIP", "old", "2001-02-03");
  base.Write("FILES/FILES.BBS",
             "A.ZIP        First file\r\nSUB\\S.ZIP    In a sub-directory\r\n"
             "OLD.ZIP      An old file\r\n");
  base.Write("FILES/INDEX.TXT", "an old index\r\n");
  base.File("GAMES/G.ZIP", "g", "2020-01-04");
  base.Write("GAMES/FILES.BBS", "G.ZIP        A game\r\n");
  base.Write("GAMES/INDEX.TXT", "to be erased\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  const std::string main_index = base.Read("FILES/INDEX.TXT");
  EXPECT_EQ(main_index.rfind("Index\r\nA.ZIP", 0), 0u) << main_index;
  EXPECT_TRUE(Has(main_index, "First file")) << main_index;
  EXPECT_TRUE(Has(main_index, "\r\nEnd\r\n")) << main_index;
  EXPECT_FALSE(Has(main_index, "S.ZIP")) << main_index;
  EXPECT_FALSE(Has(main_index, "OLD.ZIP")) << main_index;
  const std::string sub_index = base.Read("FILES/SUB/INDEX.TXT");
  EXPECT_TRUE(Has(sub_index, "S.ZIP")) << sub_index;
  EXPECT_TRUE(Has(sub_index, "In a sub-directory")) << sub_index;
  // The file that goes with ADDMOVEPATH is indexed in its new directory.
  const std::string moved_index = base.Read("OLD/INDEX.TXT");
  EXPECT_TRUE(Has(moved_index, "OLD.ZIP")) << moved_index;
  EXPECT_TRUE(Has(moved_index, "An old file")) << moved_index;
  // The per-area HTML list shows it with its new directory as well, named as its FILES.BBS
  // line names it (a relative target from the program's directory), and so the file below the
  // download directory.
  std::string home = base.inst().dir().string() + "/";
  for (char& c : home) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string page = base.Read("FILES/FILES.HTM");
  EXPECT_TRUE(Has(page, "\r\n" + home + "OLD\\OLD.ZIP An old file\r\n")) << page;
  EXPECT_TRUE(Has(page, "\r\n" + home + "FILES\\SUB\\S.ZIP In a sub-directory\r\n")) << page;
  // DELETE erases the index and writes nothing.
  EXPECT_FALSE(base.Exists("GAMES/INDEX.TXT"));
  const std::string log = base.Log();
  EXPECT_TRUE(Has(log, "Creating ftp-index FILES\\INDEX.TXT")) << log;
  EXPECT_TRUE(Has(log, "Creating ftp-index FILES\\SUB\\INDEX.TXT")) << log;
  for (const auto& entry : fs::recursive_directory_iterator(base.Path("")))
    EXPECT_EQ(entry.path().filename().string().find(".INDEX.TXT."), std::string::npos)
        << entry.path();
}

// A line that names a file below the download directory (given relative to the program's
// directory) is written back with the full path in front; the next runs index it where the first
// one did, with a line added meanwhile in the relative spelling, in one index of that directory.
TEST(AreaOutputsRun, FtpIndexKeepsSubDirectoryEntriesRunAfterRun) {
  SmallBase base;
  base.Config("FTPINDEXLIST AREA UTIL INDEX.TXT\r\nFTPHEADER AREA * FTP.TPL\r\n"
              "FTPFOOTER AREA * FOOT.TPL\r\n");
  FtpTemplates(base);
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  base.File("FILES/A.ZIP", "aaaa", "2020-01-02");
  base.File("FILES/SUB/S.ZIP", "s", "2020-01-02");
  base.File("FILES/SUB/T.ZIP", "t", "2020-01-03");
  base.Write("FILES/FILES.BBS", "A.ZIP        First file\r\nSUB\\S.ZIP    In a sub-directory\r\n");
  std::string index;
  for (int run = 1; run <= 3; ++run) {
    if (run == 2)
      base.Write("FILES/FILES.BBS", base.Read("FILES/FILES.BBS") + "SUB\\T.ZIP    Added later\r\n");
    base.Write("TABULON.LOG", "");
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << "run " << run << r.out << r.err;
    const std::string log = base.Log();
    EXPECT_FALSE(Has(log, "lies outside the file base")) << "run " << run << log;
    const std::string now = base.Read("FILES/SUB/INDEX.TXT");
    EXPECT_TRUE(Has(now, "S.ZIP        In a sub-directory\r\n")) << "run " << run << now;
    EXPECT_EQ(now.find("Index\r\n", 1), std::string::npos) << "one header, run " << run << now;
    if (run == 1) continue;
    EXPECT_TRUE(Has(now, "T.ZIP        Added later\r\n")) << "run " << run << now;
    if (run == 3) {
      EXPECT_EQ(now, index) << "the same index again";
    }
    index = now;
  }
  EXPECT_TRUE(Has(base.Read("FILES/INDEX.TXT"), "First file"));
}

// A wildcard line stands for every file it matches: the index and the page beside FILES.BBS
// show each of them with the line's description, as the lists do, while FILES.BBS keeps the
// one line.
TEST(AreaOutputsRun, WildcardLineGivesEveryFileItsIndexAndPageEntry) {
  SmallBase base;
  WildcardLineBase(base, "FTPINDEXLIST AREA UTIL INDEX.TXT\r\nFTPHEADER AREA * FTP.TPL\r\n"
                         "FTPFOOTER AREA * FOOT.TPL\r\nHTMLBBSHEADER AREA UTIL HTML.TPL\r\n");
  FtpTemplates(base);
  base.Write("HTML.TPL", "<body><pre>\r\n" + kEntryFormat);
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  struct Output {
    const char* path;
    const char* first;   // A1.ZIP's entry
    const char* second;  // B2.ZIP's entry
  };
  const Output outputs[] = {
      {"FILES/INDEX.TXT", "\r\nA1.ZIP       Every archive\r\n",
       "\r\nB2.ZIP       Every archive\r\n"},
      {"FILES/FILES.HTM", "\r\nA1.ZIP Every archive\r\n", "\r\nB2.ZIP Every archive\r\n"},
  };
  for (const Output& output : outputs) {
    const std::string text = base.Read(output.path);
    EXPECT_TRUE(Has(text, output.first)) << output.path << "\n" << text;
    EXPECT_TRUE(Has(text, output.second)) << output.path << "\n" << text;
  }
  EXPECT_EQ(base.Read("FILES/FILES.BBS"), "*.ZIP        Every archive\r\n");
}

// A host path in DOS form.
std::string Dos(const fs::path& path) {
  std::string text = path.string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

TEST(AreaOutputsRun, FtpIndexStaysInsideTheFileBaseAndKeysDirectoriesByIdentity) {
  for (bool erase : {false, true}) {
    SmallBase base;
    base.Write("OUTSIDE/INDEX.TXT", "not ours\r\n");
    base.File("OUTSIDE/X.ZIP", "x", "2020-01-02");
    base.File("OUTSIDE/Y.ZIP", "y", "2020-01-02");
    base.Config(std::string("FTPINDEXLIST AREA UTIL INDEX.TXT") + (erase ? " DELETE" : "") +
                "\r\nFTPHEADER AREA * FTP.TPL\r\nFTPFOOTER AREA * FOOT.TPL\r\n");
    FtpTemplates(base);
    // The download directory as an absolute path; one line names it with a drive letter (a
    // second spelling of the same directory), one names a directory outside every area, one
    // climbs out of the download directory with "..".
    base.Areas(SmallBase::Area("UTIL", Dos(base.Path("FILES"))));
    base.File("FILES/A.ZIP", "aaaa", "2020-01-02");
    base.File("FILES/B.ZIP", "bb", "2020-01-03");
    base.Write("FILES/FILES.BBS", "A.ZIP        First file\r\n" + Dos(base.Path("OUTSIDE")) +
                                      "\\X.ZIP Outside\r\nC:" + Dos(base.Path("FILES")) +
                                      "\\B.ZIP Second file\r\n"
                                      "..\\OUTSIDE\\Y.ZIP Up and out\r\n");
    base.Write("FILES/INDEX.TXT", "an old index\r\n");
    RunResult r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << (erase ? "DELETE " : "") << r.out << r.err;
    EXPECT_EQ(base.Read("OUTSIDE/INDEX.TXT"), "not ours\r\n") << erase;
    EXPECT_TRUE(Has(base.Log(), "lies outside the file base")) << base.Log();
    if (erase) {
      EXPECT_FALSE(base.Exists("FILES/INDEX.TXT"));
      continue;
    }
    const std::string index = base.Read("FILES/INDEX.TXT");
    EXPECT_TRUE(Has(index, "First file")) << index;
    EXPECT_TRUE(Has(index, "Second file")) << index;
    EXPECT_FALSE(Has(index, "Outside")) << index;
    EXPECT_FALSE(Has(index, "Up and out")) << index;
    EXPECT_EQ(index.find("Index\r\n", 1), std::string::npos) << "one header: " << index;
  }
}

// Each entry's index line is its description joined into one line and laid out again, whatever
// the entry before it was: a long entry that is flowed anew, one of a single line, one whose
// description is empty or starts below its entry line, behind its fields or behind filler.
// No word of a description is lost or glued to another. The entries stand in name order, as
// the index writes them.
TEST(AreaOutputsRun, FtpIndexJoinsEveryEntryOnItsOwn) {
  struct Case {
    std::string name;
    std::string lines;  // the entry in FILES.BBS
    std::string index;  // what the index writes for it
  };
  const std::string col = std::string(29, ' ');
  const Case cases[] = {
      {"ABCDEFGH.ZIP", "ABCDEFGH.ZIP fills the name column\r\n" + col + "and goes on\r\n",
       "ABCDEFGH.ZIP fills the name column and goes on\r\n"},
      {"BIG.ZIP",
       "BIG.ZIP      A long description that goes on and on, line after line,\r\n" + col +
           "so that the joined line is longer than the\r\n" + col +
           "width of the index and is flowed again  | into\r\n" + col +
           "lines of the column, with filler  -- and more.\r\n",
       "BIG.ZIP      A long description that goes on and on, line after line, so that\r\n"
       "                               the joined line is longer than the width of the\r\n"
       "                               index and is flowed again into lines of the\r\n"
       "                               column, with filler and more.\r\n"},
      // An ASCII box: its frame lines are filler only.
      {"BOX.ZIP",
       "BOX.ZIP      +---------------+\r\n             | Boxed program |\r\n"
       "             +---------------+\r\n",
       "BOX.ZIP      Boxed program\r\n"},
      {"DASH.ZIP", "DASH.ZIP     - 1234 01-01-90 after filler\r\n  and more\r\n",
       "DASH.ZIP     1234 01-01-90 after filler and more\r\n"},
      {"DIGIT.ZIP", "DIGIT.ZIP\r\n" + col + "3D game below\r\n", "DIGIT.ZIP    3D game below\r\n"},
      {"EMPTY.ZIP", "EMPTY.ZIP\r\n", "EMPTY.ZIP    <No Description available>\r\n"},
      // The description only below the entry line: every word of it in the index, its first
      // one too.
      {"EMPTY2.ZIP", "EMPTY2.ZIP\r\n" + col + "only a continuation\r\n",
       "EMPTY2.ZIP   only a continuation\r\n"},
      {"FIELD.ZIP", "FIELD.ZIP    first\r\n  12 01-01-90 looks like fields\r\n",
       "FIELD.ZIP    first 12 01-01-90 looks like fields\r\n"},
      {"FILLER.ZIP", "FILLER.ZIP   ----\r\n" + col + "below filler\r\n",
       "FILLER.ZIP   below filler\r\n"},
      {"FILLONLY.ZIP", "FILLONLY.ZIP\r\n" + col + "-----\r\n",
       "FILLONLY.ZIP <No Description available>\r\n"},
      // Flags on the entry line, the description below them.
      {"FLAG.ZIP", "FLAG.ZIP     /b\r\n" + col + "tools below\r\n", "FLAG.ZIP     tools below\r\n"},
      {"FULLNAME.ZIP", "FULLNAME.ZIP\r\n" + col + "below a full name column\r\n",
       "FULLNAME.ZIP below a full name column\r\n"},
      // Filler characters at the start of the joined description go.
      {"LEAD.ZIP", "LEAD.ZIP     --- * ---\r\n  ||| real text after filler\r\n",
       "LEAD.ZIP     real text after filler\r\n"},
      // Below the entry line, a size and a date are words of the description.
      {"NUM.ZIP", "NUM.ZIP\r\n" + col + "1234 01-01-90 numbers below\r\n",
       "NUM.ZIP      1234 01-01-90 numbers below\r\n"},
      {"ONE.ZIP", "ONE.ZIP      single\r\n", "ONE.ZIP      single\r\n"},
      {"PLUS.ZIP", "PLUS.ZIP     first line\r\n+second line\r\n" + col + "+third\r\n",
       "PLUS.ZIP     first line second line third\r\n"},
      // A size and a date on the entry line are its fields, as in a one-line entry (the index
      // shows none); the description is the text below them.
      {"SIZE.ZIP", "SIZE.ZIP     1234 01-01-90\r\n  sized below\r\n",
       "SIZE.ZIP     sized below\r\n"},
      {"SIZEONE.ZIP", "SIZEONE.ZIP  1234 01-01-90 sized on one line\r\n",
       "SIZEONE.ZIP  sized on one line\r\n"},
      {"SLASH.ZIP", "SLASH.ZIP\r\n" + col + "/bin tools\r\n", "SLASH.ZIP    /bin tools\r\n"},
      // A number without a date on the entry line is description, and so is the date below it.
      {"SPLIT.ZIP", "SPLIT.ZIP    1234\r\n  01-01-90 split\r\n",
       "SPLIT.ZIP    1234 01-01-90 split\r\n"},
      {"TAB.ZIP", "TAB.ZIP      one\ttwo  three\r\n\tfour\tfive\r\n",
       "TAB.ZIP      one two three four five\r\n"},
      // NOFILTERCHARS keeps the umlauts by default; a box-drawing line goes.
      {"UML.ZIP", "UML.ZIP      Gr\x94\xE1" "e aus K\x94ln\r\n   \xC4\xC4\xC4 line\r\n",
       "UML.ZIP      Gr\x94\xE1" "e aus K\x94ln line\r\n"},
  };
  SmallBase base;
  base.Config("FTPINDEXLIST AREA UTIL INDEX.TXT\r\nFTPHEADER AREA * FTP.TPL\r\n"
              "FTPFOOTER AREA * FOOT.TPL\r\n");
  FtpTemplates(base);
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  std::string list, index = "Index\r\n";
  for (const Case& c : cases) {
    base.File("FILES/" + c.name, "x", "2020-01-02");
    list += c.lines;
    index += c.index;
  }
  // An entry with a path, indexed in its own directory.
  base.File("FILES/SUB/PATH.ZIP", "x", "2020-01-02");
  base.File("FILES/SUB/PATH2.ZIP", "x", "2020-01-02");
  base.Write("FILES/FILES.BBS", list + "SUB\\PATH.ZIP Path entry\r\n   continued\r\n"
                                       "SUB\\PATH2.ZIP\r\n   below a path\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(base.Read("FILES/INDEX.TXT"), index + "End\r\n");
  EXPECT_EQ(base.Read("FILES/SUB/INDEX.TXT"),
            "Index\r\nPATH.ZIP     Path entry continued\r\nPATH2.ZIP    below a path\r\nEnd\r\n");
}

// The text of a DOM dump: tags dropped, the entities the serializer writes turned back.
std::string DomText(std::string dom) {
  std::string text;
  bool in_tag = false;
  for (char c : dom) {
    if (c == '<') in_tag = true;
    else if (c == '>') in_tag = false;
    else if (!in_tag) text += c;
  }
  for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                  {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "},
                                  {"&amp;", "&"}}) {
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, entity.size(), c);
  }
  return text;
}

bool ToolMissing(const char* tool) {
  const std::string probe = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(probe.c_str()) != 0;
}

TEST(AreaOutputsRun, PerAreaHtmlListPassesTidyAndShowsEveryTextLiterally) {
  for (const char* tool : {"tidy", "chromium"}) {
    if (ToolMissing(tool)) {
      if (std::getenv("CI") != nullptr) FAIL() << tool << " is missing";
      GTEST_SKIP() << tool << " is not installed";
    }
  }
  SmallBase base;
  base.Config("HTMLBBSHEADER AREA * HTML.TPL\r\nHTMLBBSFOOTER AREA * HFOOT.TPL\r\n"
              "ERASEOLDHTMLBBS\r\nNOSORT AREA * BBS\r\n");
  base.Write("HTML.TPL", "<head><title>Files</title></head><body><pre>\r\n" + kEntryFormat);
  base.Write("HFOOT.TPL", "</pre></body>\r\n");
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  base.File("FILES/A.ZIP", "aaaa", "2020-01-02");
  base.File("FILES/B.ZIP", "bb", "2020-01-03");
  base.Write("FILES/FILES.BBS",
             "A.ZIP        <b>x</b> & \"y\"\r\n"
             "                             second line of A\r\n"
             "B.ZIP        Umlauts \x84\x94\x81 here\r\n");
  base.Write("FILES/FILES.HTM", "old page\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string page = base.Read("FILES/FILES.HTM");
  EXPECT_EQ(page.rfind("<html>\r\n<!--\r\n  Produced by TABULON v3.10 at ", 0), 0u) << page;
  EXPECT_TRUE(Has(page, "</pre></body>\r\n</html>\r\n")) << page;

  const fs::path html = base.Path("FILES/FILES.HTM");
  const std::string tidy = "tidy -errors -quiet " + html.string() + " >/dev/null 2>&1";
  const int tidy_status = std::system(tidy.c_str());
  ASSERT_TRUE(WIFEXITED(tidy_status));
  EXPECT_LT(WEXITSTATUS(tidy_status), 2) << page;

  const fs::path dump = base.Path("DOM.TXT");
  const std::string chromium = "chromium --headless --no-sandbox --disable-gpu --dump-dom file://" +
                               html.string() + " >" + dump.string() + " 2>/dev/null";
  ASSERT_EQ(std::system(chromium.c_str()), 0);
  const std::string dom = base.Read("DOM.TXT");
  const std::string text = DomText(dom);
  for (const char* wanted : {"A.ZIP", "B.ZIP", "<b>x</b> & \"y\"", "second line of A",
                             "Umlauts \xC3\xA4\xC3\xB6\xC3\xBC here"})
    EXPECT_TRUE(Has(text, wanted)) << wanted << "\n" << dom;
  EXPECT_FALSE(Has(dom, "<b>x")) << "a description became markup: " << dom;
}

TEST(AreaOutputsRun, EraseOldHtmlOnlyWhereNoNewPageIsMadeAndNotInDebugMode) {
  for (bool debug : {false, true}) {
    SmallBase base;
    base.Config("HTMLBBSHEADER AREA UTIL HTML.TPL\r\nERASEOLDHTMLBBS\r\n");
    base.Write("HTML.TPL", "<body>\r\n" + kEntryFormat);
    base.Areas(SmallBase::Area("UTIL", "FILES") + SmallBase::Area("GAMES", "GAMES"));
    base.File("FILES/A.ZIP", "aaaa", "2020-01-02");
    base.Write("FILES/FILES.BBS", "A.ZIP        First file\r\n");
    base.Write("FILES/FILES.HTM", "old page\r\n");
    base.File("GAMES/G.ZIP", "g", "2020-01-04");
    base.Write("GAMES/FILES.BBS", "G.ZIP        A game\r\n");
    base.Write("GAMES/FILES.HTM", "stale page\r\n");
    RunResult r = base.Run(debug ? std::vector<std::string>{"-T"} : std::vector<std::string>{});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(Has(base.Read("FILES/FILES.HTM"), "First file")) << debug;
    EXPECT_EQ(base.Exists("GAMES/FILES.HTM"), debug) << debug;
  }
}

// Writes beyond the limit fail (with the signal ignored) while tabulon runs.
RunResult RunWithFileLimit(const SmallBase& base, rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  return RunWithFileSizeLimit(bytes, [&] { return base.Run(); });
}

TEST(AreaOutputsRun, AWriteFailureKeepsTheOldFile) {
  const std::string big_header = std::string(6000, 'H') + "\r\n";
  const struct {
    const char* what;
    std::string config;
    std::string target;  // the file whose old version must stay
  } cases[] = {
      {"per-area HTML", "HTMLBBSHEADER AREA * BIG.TPL\r\n", "FILES/FILES.HTM"},
      {"ftp index", "FTPINDEXLIST AREA * INDEX.TXT\r\nFTPHEADER AREA * BIG.TPL\r\n",
       "FILES/INDEX.TXT"},
      {"OK file", "OKFILE LONG.OK\r\n  MODE LONG\r\n  HEADERFILE BIG.TPL\r\nEND OKFILE\r\n",
       "LONG.OK"},
  };
  for (const auto& c : cases) {
    SmallBase base;
    base.Config(c.config);
    base.Write("BIG.TPL", big_header + kEntryFormat);
    base.Areas(SmallBase::Area("UTIL", "FILES"));
    base.File("FILES/A.ZIP", "aaaa", "2020-01-02");
    base.Write("FILES/FILES.BBS", "A.ZIP        First file\r\n");
    base.Write(c.target, "the old file\r\n");
    RunResult r = RunWithFileLimit(base, 4096);
    EXPECT_EQ(base.Read(c.target), "the old file\r\n") << c.what << r.out << r.err;
    const std::string log = base.Log();
    EXPECT_TRUE(Has(log, "Error writing ")) << c.what << log;
    EXPECT_FALSE(base.Exists("LONG.$01")) << c.what;
    for (const auto& entry : fs::recursive_directory_iterator(base.Path("")))
      EXPECT_EQ(entry.path().filename().string().rfind(".", 0), std::string::npos)
          << c.what << " left " << entry.path();
  }
}

}  // namespace
