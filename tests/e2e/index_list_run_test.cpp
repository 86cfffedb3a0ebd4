// INDEX lists written by real runs over a small division tree: the base page, the sub-index
// pages and their links, byte for byte; HTML pages through tidy and a headless browser.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>
#include <algorithm>
#include <iostream>

#include "e2e/rewrite_test_util.h"

namespace fs = std::filesystem;

namespace {

// The tree of the main cases, with the areas outside any division last:
//   T (1): T1        T.A (2): A1, A2      T.A.X (3): X1
//   T.B (2): B1 (no files)               T.C (2): C1
//   U (1): U1, U2    areas without a division: M1
const char* const kTree =
    "FILEDIVISIONBEGIN T S10 Menu-T Division T\r\n"
    "AREA T1\r\n  DOWNLOAD D\\T1\r\nEND AREA\r\n"
    "FILEDIVISIONBEGIN A S10 Menu-A Division A\r\n"
    "AREA A1\r\n  DOWNLOAD D\\A1\r\nEND AREA\r\n"
    "AREA A2\r\n  DOWNLOAD D\\A2\r\nEND AREA\r\n"
    "FILEDIVISIONBEGIN X S10 Menu-X Division X\r\n"
    "AREA X1\r\n  DOWNLOAD D\\X1\r\nEND AREA\r\n"
    "FILEDIVISIONEND\r\n"
    "FILEDIVISIONEND\r\n"
    "FILEDIVISIONBEGIN B S10 Menu-B Division B\r\n"
    "AREA B1\r\n  DOWNLOAD D\\B1\r\nEND AREA\r\n"
    "FILEDIVISIONEND\r\n"
    "FILEDIVISIONBEGIN C S10 Menu-C Division C\r\n"
    "AREA C1\r\n  DOWNLOAD D\\C1\r\nEND AREA\r\n"
    "FILEDIVISIONEND\r\n"
    "FILEDIVISIONEND\r\n"
    "FILEDIVISIONBEGIN U S10 Menu-U Division U\r\n"
    "AREA U1\r\n  DOWNLOAD D\\U1\r\nEND AREA\r\n"
    "AREA U2\r\n  DOWNLOAD D\\U2\r\nEND AREA\r\n"
    "FILEDIVISIONEND\r\n"
    "AREA M1\r\n  DOWNLOAD D\\M1\r\nEND AREA\r\n";

// Text templates: the page head, a division's line, an area's line, the page foot.
void WriteTextTemplates(const SmallBase& base) {
  base.Write("LT.TPL", "** [@LISTTYP]\r\n");
  base.Write("GT.TPL", "== base=[@VAR(%IDXBASE%)] up=[@VAR(%IDXPREV%)]\r\n");
  base.Write("GH.TPL",
             "D [@GROUPTAG] next=[@VAR(%IDXNEXT%)] prev=[@VAR(%IDXPREV%)] "
             "depth=[@VAR(%IDXDEPTH%)] #[@CURNUMBER]\r\n"
             "@FORMAT(A [@AREATAG] next=[@VAR(%IDXNEXT%)] prev=[@VAR(%IDXPREV%)] "
             "depth=[@VAR(%IDXDEPTH%)] #[@CURNUMBER])");
  base.Write("GF.TPL", "-- end\r\n");
}

std::string IndexBlock(const std::string& file, const std::string& sub_name,
                       const std::string& extra = "") {
  return "FILELIST INDEX " + file + " ALL Index\r\n"
         "  SUBIDXNAME " + sub_name + "\r\n"
         "  SUBIDXTITLE Sub {GTag}\r\n"
         "  LISTTITLE LT.TPL\r\n"
         "  GROUPTITLE GT.TPL\r\n"
         "  GROUPHEADER GH.TPL\r\n"
         "  GROUPFOOTER GF.TPL\r\n" + extra +
         "END FILELIST\r\n";
}

// One listed file in each of the areas.
void FillAreas(const SmallBase& base, const std::vector<std::string>& areas) {
  for (const std::string& area : areas) {
    base.File("D/" + area + "/" + area + ".ZIP", "data of " + area, "2024-03-01");
    base.Write("D/" + area + "/FILES.BBS", area + ".ZIP  File of " + area + "\r\n");
  }
}

std::vector<std::string> FilesIn(const fs::path& dir, const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A page as the templates write it: the list title (the page's), the group title with the page's back link,
// its lines, the group footer and, for a plain-text list, an empty line.
std::string Page(const std::string& title, const std::string& base, const std::string& up,
                 const std::vector<std::string>& lines) {
  std::string text = "** [" + title + "]\r\n== base=[" + base + "] up=[" + up + "]\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "-- end\r\n\r\n";
}

std::string Division(const std::string& tag, const std::string& next, const std::string& prev,
                     int depth, int number) {
  return "D [" + tag + "] next=[" + next + "] prev=[" + prev + "] depth=[" +
         std::to_string(depth) + "] #[" + std::to_string(number) + "]";
}

std::string AreaLine(const std::string& tag, const std::string& prev, int depth, int number) {
  return "A [" + tag + "] next=[] prev=[" + prev + "] depth=[" + std::to_string(depth) + "] #[" +
         std::to_string(number) + "]";
}

// Two INDEX lists over the tree: a plain one, whose number counts the divisions with lines,
// and one with SINGLEAREALIST, whose number counts the area lines. T.B's area has no files: no
// line and no page for it, and the numbers of the pages go on without a gap. The block of U
// alone: one division line in the base page naming U's page, which holds its two area lines.
TEST(IndexListRun, TextPagesFollowTheDivisionTree) {
  SmallBase base;
  WriteTextTemplates(base);
  base.Config("USEFILEDIVISION\r\n" + IndexBlock("IDX.TXT", "S{NUM}_{GTAG}.TXT") +
              IndexBlock("SGL.TXT", "Q{NUM}_{GTAG}.TXT", "  SINGLEAREALIST\r\n"));
  base.Areas(kTree);
  FillAreas(base, {"T1", "A1", "A2", "X1", "C1", "U1", "U2", "M1"});
  fs::create_directories(base.Path("D/B1"));
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();

  const std::map<std::string, std::string> wanted = {
      {"IDX.TXT", Page("Index", "IDX.TXT", "IDX.TXT",
                       {Division("T", "S1_T.TXT", "IDX.TXT", 0, 1),
                        Division("U", "S5_U.TXT", "IDX.TXT", 0, 5),
                        AreaLine("M1", "IDX.TXT", 0, 6)})},
      {"S1_T.TXT", Page("Sub T", "IDX.TXT", "IDX.TXT",
                        {AreaLine("T1", "IDX.TXT", 1, 1),
                         Division("T.A", "S2_T.A.TXT", "IDX.TXT", 1, 2),
                         Division("T.C", "S4_T.C.TXT", "S2_T.A.TXT", 1, 4)})},
      {"S2_T.A.TXT", Page("Sub T.A", "IDX.TXT", "S1_T.TXT",
                          {AreaLine("A1", "S1_T.TXT", 2, 2), AreaLine("A2", "S1_T.TXT", 2, 2),
                           Division("T.A.X", "S3_T.A.X.TXT", "S1_T.TXT", 2, 3)})},
      {"S3_T.A.X.TXT", Page("Sub T.A.X", "IDX.TXT", "S2_T.A.TXT", {AreaLine("X1", "S2_T.A.TXT", 3, 3)})},
      {"S4_T.C.TXT", Page("Sub T.C", "IDX.TXT", "S1_T.TXT", {AreaLine("C1", "S1_T.TXT", 2, 4)})},
      {"S5_U.TXT", Page("Sub U", "IDX.TXT", "IDX.TXT",
                        {AreaLine("U1", "IDX.TXT", 1, 5), AreaLine("U2", "IDX.TXT", 1, 5)})},
      {"SGL.TXT", Page("Index", "SGL.TXT", "SGL.TXT",
                       {Division("T", "Q1_T.TXT", "SGL.TXT", 0, 0),
                        Division("U", "Q5_U.TXT", "SGL.TXT", 0, 5),
                        AreaLine("M1", "SGL.TXT", 0, 8)})},
      {"Q1_T.TXT", Page("Sub T", "SGL.TXT", "SGL.TXT",
                        {AreaLine("T1", "SGL.TXT", 1, 1),
                         Division("T.A", "Q2_T.A.TXT", "SGL.TXT", 1, 1),
                         Division("T.C", "Q4_T.C.TXT", "Q2_T.A.TXT", 1, 4)})},
      {"Q2_T.A.TXT", Page("Sub T.A", "SGL.TXT", "Q1_T.TXT",
                          {AreaLine("A1", "Q1_T.TXT", 2, 2), AreaLine("A2", "Q1_T.TXT", 2, 3),
                           Division("T.A.X", "Q3_T.A.X.TXT", "Q1_T.TXT", 2, 3)})},
      {"Q3_T.A.X.TXT", Page("Sub T.A.X", "SGL.TXT", "Q2_T.A.TXT", {AreaLine("X1", "Q2_T.A.TXT", 3, 4)})},
      {"Q4_T.C.TXT", Page("Sub T.C", "SGL.TXT", "Q1_T.TXT", {AreaLine("C1", "Q1_T.TXT", 2, 5)})},
      {"Q5_U.TXT", Page("Sub U", "SGL.TXT", "SGL.TXT",
                        {AreaLine("U1", "SGL.TXT", 1, 6), AreaLine("U2", "SGL.TXT", 1, 7)})},
  };
  std::vector<std::string> pages = FilesIn(base.inst().dir(), ".TXT");
  pages.erase(std::remove(pages.begin(), pages.end(), "ALL.TXT"), pages.end());
  std::vector<std::string> wanted_names;
  for (const auto& [name, text] : wanted) wanted_names.push_back(name);
  EXPECT_EQ(pages, wanted_names);
  for (const auto& [name, text] : wanted) {
    ASSERT_TRUE(base.Exists(name)) << name;
    EXPECT_EQ(base.Read(name), text) << name;
  }
  EXPECT_TRUE(Has(base.Log(), "Processing indexlist IDX.TXT")) << base.Log();
}

// Entries only in T.B.Y: the earlier sibling T.A (and its child) is no ancestor of it, so it
// gets no line, no page and no number; every page named in a line is written. Divisions
// without areas of their own do not count as parts.
TEST(IndexListRun, EarlierSiblingWithoutEntriesGetsNoLine) {
  SmallBase base;
  WriteTextTemplates(base);
  base.Config("USEFILEDIVISION\r\n" + IndexBlock("IDX.TXT", "S{NUM}_{GTAG}.TXT"));
  base.Areas(
      "FILEDIVISIONBEGIN T S10 Menu-T Division T\r\n"
      "FILEDIVISIONBEGIN A S10 Menu-A Division A\r\n"
      "FILEDIVISIONBEGIN X S10 Menu-X Division X\r\n"
      "FILEDIVISIONEND\r\n"
      "FILEDIVISIONEND\r\n"
      "FILEDIVISIONBEGIN B S10 Menu-B Division B\r\n"
      "FILEDIVISIONBEGIN Y S10 Menu-Y Division Y\r\n"
      "AREA Y1\r\n  DOWNLOAD D\\Y1\r\nEND AREA\r\n"
      "FILEDIVISIONEND\r\n"
      "FILEDIVISIONEND\r\n"
      "FILEDIVISIONEND\r\n");
  FillAreas(base, {"Y1"});
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();

  const std::map<std::string, std::string> wanted = {
      {"IDX.TXT", Page("Index", "IDX.TXT", "IDX.TXT", {Division("T", "S1_T.TXT", "IDX.TXT", 0, 0)})},
      {"S1_T.TXT", Page("Sub T", "IDX.TXT", "IDX.TXT",
                        {Division("T.B", "S2_T.B.TXT", "IDX.TXT", 1, 0)})},
      {"S2_T.B.TXT", Page("Sub T.B", "IDX.TXT", "S1_T.TXT",
                          {Division("T.B.Y", "S3_T.B.Y.TXT", "S1_T.TXT", 2, 1)})},
      {"S3_T.B.Y.TXT", Page("Sub T.B.Y", "IDX.TXT", "S2_T.B.TXT", {AreaLine("Y1", "S2_T.B.TXT", 3, 1)})},
  };
  std::vector<std::string> pages = FilesIn(base.inst().dir(), ".TXT");
  pages.erase(std::remove(pages.begin(), pages.end(), "ALL.TXT"), pages.end());
  std::vector<std::string> wanted_names;
  for (const auto& [name, text] : wanted) wanted_names.push_back(name);
  EXPECT_EQ(pages, wanted_names);
  for (const auto& [name, text] : wanted) EXPECT_EQ(base.Read(name), text) << name;
}

namespace {

// Standard output of a shell command, with its exit status.
std::string Capture(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return out;
  }
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  const int rc = pclose(pipe);
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

bool ToolThere(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::string> Hrefs(const std::string& dom) {
  std::vector<std::string> links;
  static const std::regex href("href=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), href); it != std::sregex_iterator();
       ++it)
    links.push_back((*it)[1].str());
  return links;
}

}  // namespace

// An HTML index over four levels (T.B follows the deepest division T.A.X.P, two levels up): every
// page passes tidy, every link a browser finds leads to a page of the folder, and every page but
// the base page is linked from the page its back link names.
TEST(IndexListRun, HtmlPagesLinkUpAndDown) {
  for (const char* tool : {"tidy", "chromium"}) {
    if (!ToolThere(tool)) {
      if (std::getenv("CI") != nullptr) FAIL() << tool << " is missing";
      GTEST_SKIP() << tool << " is not installed";
    }
  }
  SmallBase base;
  base.Write("LT.TPL", "<head><title>Index</title></head>\r\n<body>\r\n");
  base.Write("GT.TPL",
             "<p><a href=\"@VAR(%IDXBASE%)\">Top</a> | <a href=\"@VAR(%IDXPREV%)\">Up</a></p>\r\n"
             "<ul>\r\n");
  base.Write("GH.TPL",
             "<li><a href=\"@VAR(%IDXNEXT%)\">@GROUPTAG</a></li>\r\n"
             "@FORMAT(<li>@AREATAG</li>)");
  base.Write("GF.TPL", "</ul>\r\n</body>\r\n");
  base.Config("USEFILEDIVISION\r\nFILELIST INDEX WEB\\INDEX.HTM ALL Index\r\n"
              "  SUBIDXNAME S{NUM}_{GTAG}.HTM\r\n  SUBIDXTITLE Sub {GTag}\r\n"
              "  HTMLFORMAT\r\n  LISTTITLE LT.TPL\r\n  GROUPTITLE GT.TPL\r\n"
              "  GROUPHEADER GH.TPL\r\n  GROUPFOOTER GF.TPL\r\nEND FILELIST\r\n");
  base.Areas(
      "FILEDIVISIONBEGIN T S10 Menu-T Division T\r\n"
      "AREA T1\r\n  DOWNLOAD D\\T1\r\nEND AREA\r\n"
      "FILEDIVISIONBEGIN A S10 Menu-A Division A\r\n"
      "AREA A1\r\n  DOWNLOAD D\\A1\r\nEND AREA\r\n"
      "FILEDIVISIONBEGIN X S10 Menu-X Division X\r\n"
      "AREA X1\r\n  DOWNLOAD D\\X1\r\nEND AREA\r\n"
      "FILEDIVISIONBEGIN P S10 Menu-P Division P\r\n"
      "AREA P1\r\n  DOWNLOAD D\\P1\r\nEND AREA\r\n"
      "FILEDIVISIONEND\r\nFILEDIVISIONEND\r\nFILEDIVISIONEND\r\n"
      "FILEDIVISIONBEGIN B S10 Menu-B Division B\r\n"
      "AREA B1\r\n  DOWNLOAD D\\B1\r\nEND AREA\r\n"
      "FILEDIVISIONEND\r\nFILEDIVISIONEND\r\n"
      "FILEDIVISIONBEGIN U S10 Menu-U Division U\r\n"
      "AREA U1\r\n  DOWNLOAD D\\U1\r\nEND AREA\r\n"
      "FILEDIVISIONEND\r\n"
      "AREA M1\r\n  DOWNLOAD D\\M1\r\nEND AREA\r\n");
  FillAreas(base, {"T1", "A1", "X1", "P1", "B1", "U1", "M1"});
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();

  const fs::path web = base.Path("WEB");
  const std::vector<std::string> pages = FilesIn(web, ".HTM");
  EXPECT_EQ(pages, (std::vector<std::string>{"INDEX.HTM", "S1_T.HTM", "S2_T.A.HTM",
                                             "S3_T.A.X.HTM", "S4_T.A.X.P.HTM", "S5_T.B.HTM",
                                             "S6_U.HTM"}));
  // The browser reads every page at once (each with a profile of its own): one page at a time
  // would take most of a minute.
  std::string script;
  for (const std::string& page : pages) {
    const std::string path = (web / page).string();
    script += "chromium --headless --no-sandbox --disable-gpu --no-first-run "
              "--user-data-dir='" + path + ".profile' --dump-dom 'file://" + path + "' >'" +
              path + ".dom' 2>/dev/null & ";
  }
  ASSERT_EQ(std::system((script + "wait").c_str()), 0);

  std::map<std::string, std::vector<std::string>> links;
  for (const std::string& page : pages) {
    const std::string path = (web / page).string();
    const std::string text = base.Read("WEB/" + page);
    EXPECT_EQ(text.substr(text.size() - 9), "</html>\r\n") << page;
    int status = 0;
    const std::string errors = Capture("tidy -errors -quiet '" + path + "' 2>&1", status);
    EXPECT_GE(status, 0) << page;
    EXPECT_LT(status, 2) << page << "\n" << errors;
    const std::string dom = base.Read("WEB/" + page + ".dom");
    links[page] = Hrefs(dom);
    EXPECT_GE(links[page].size(), 2u) << page << "\n" << dom;
    for (const std::string& link : links[page])
      EXPECT_TRUE(fs::exists(web / link)) << page << " links to a missing " << link;
  }
  for (const std::string& page : pages) {
    if (page == "INDEX.HTM" || links[page].size() < 2) continue;
    const std::string parent = links[page][1];  // the back link
    const auto& down = links[parent];
    EXPECT_NE(std::find(down.begin(), down.end(), page), down.end())
        << page << " is not linked from " << parent;
  }
}

// Without SUBIDXNAME the pages of the divisions would have no names: the run ends with "Can't
// create file" and says which list it was, and no page is left behind.
TEST(IndexListRun, MissingSubIndexNameEndsTheRun) {
  SmallBase base;
  WriteTextTemplates(base);
  base.Config("USEFILEDIVISION\r\nFILELIST INDEX IDX.TXT ALL Index\r\n"
              "  GROUPHEADER GH.TPL\r\nEND FILELIST\r\n");
  base.Areas("FILEDIVISIONBEGIN T S10 Menu-T Division T\r\n"
             "AREA T1\r\n  DOWNLOAD D\\T1\r\nEND AREA\r\n"
             "FILEDIVISIONEND\r\n");
  FillAreas(base, {"T1"});
  RunResult r = base.Run();
  EXPECT_EQ(r.exit_code, 54) << r.out << r.err << base.Log();
  EXPECT_TRUE(Has(base.Log(), "SUBIDXNAME of IDX.TXT")) << base.Log();
  EXPECT_FALSE(base.Exists("IDX.TXT"));
}
