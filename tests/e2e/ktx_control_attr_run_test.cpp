// Control-file runs of the real tabulon program: descriptions kept in extended attributes, moves
// between DATELIST areas and into one area under two names, overlong descriptions, and control
// files that cannot be opened or read whole. Every run rewrites the lists after the control
// step, so the checks look at entries, not at whole lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_test_util.h"
#include "e2e/rewrite_test_util.h"
#include "foundation/xattr_test_util.h"

namespace fs = std::filesystem;

namespace {

// The line of the list that starts with the name ("" when there is none).
std::string EntryLine(const std::string& list, const std::string& name) {
  std::size_t at = 0;
  while (at < list.size()) {
    const std::size_t end = list.find_first_of("\r\n", at);
    const std::string line = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.rfind(name + " ", 0) == 0 || line == name) return line;
    if (end == std::string::npos) break;
    at = list.find_first_not_of("\r\n", end);
    if (at == std::string::npos) break;
  }
  return "";
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// ONE and TWO normal areas, DL and DL2 DATELIST areas; control files in CTL.
void MakeBase(const SmallBase& base, const std::string& extra_config = "") {
  fs::create_directories(base.Path("CTL"));
  base.Config("KTXCONTROLDIR CTL\r\n" + extra_config);
  base.Areas(SmallBase::Area("ONE", "ONE") + SmallBase::Area("TWO", "TWO") +
             SmallBase::Area("DL", "DL", "  TYPE DATELIST\r\n") +
             SmallBase::Area("DL2", "DL2", "  TYPE DATELIST\r\n"));
  base.Write("ONE/FILES.BBS", "A.ZIP        old a\r\nB.ZIP        old b\r\nC.ZIP        old c\r\n");
  for (const char* f : {"A.ZIP", "B.ZIP", "C.ZIP"}) base.File(std::string("ONE/") + f, f, "2020-01-02");
  base.Write("TWO/FILES.BBS", "Z.ZIP        z\r\n");
  base.File("TWO/Z.ZIP", "z", "2020-01-02");
  base.Write("DL/FILES.BBS", "D.ZIP          1234 01-02-99  dated\r\n");
  base.File("DL/D.ZIP", "d", "2020-01-02");
  base.Write("DL2/FILES.BBS", "E.ZIP          5678 03-04-98  other\r\n");
  base.File("DL2/E.ZIP", "e", "2020-01-02");
}

// DESC writes .COMMENTS only into a file that already has attributes (keeping the others);
// MOVE and DEL of a file without entry take its description from the attribute.
TEST(KtxControlAttrRun, CommentsAttributeInDescAndMove) {
  SmallBase base;
  REQUIRE_USER_XATTRS(base.inst().dir());
  MakeBase(base, "KTXDELETEDIR DELETED\r\n");
  ASSERT_TRUE(SetUserAttr(base.Path("ONE/A.ZIP"), "mime", "application/zip"));
  base.File("ONE/ORPHAN.ZIP", "o", "2020-01-02");
  ASSERT_TRUE(SetUserAttr(base.Path("ONE/ORPHAN.ZIP"), ".COMMENTS", CommentsValue("From the attribute")));
  base.File("ONE/BARE.ZIP", "b", "2020-01-02");
  base.File("ONE/GONER.ZIP", "g", "2020-01-02");
  ASSERT_TRUE(SetUserAttr(base.Path("ONE/GONER.ZIP"), ".COMMENTS", CommentsValue("Deleted one")));
  base.Write("CTL/JOB.CTL",
             "DESC A.ZIP ONE \"New text of A\"\r\nDESC B.ZIP ONE \"New text of B\"\r\n"
             "MOVE ORPHAN.ZIP ONE TWO\r\nMOVE BARE.ZIP ONE TWO\r\nDEL GONER.ZIP ONE\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();

  bool found = false;
  EXPECT_EQ(GetUserAttr(base.Path("ONE/A.ZIP"), ".COMMENTS", &found), CommentsValue("New text of A"));
  EXPECT_TRUE(found);
  EXPECT_EQ(GetUserAttr(base.Path("ONE/A.ZIP"), "mime"), "application/zip");
  GetUserAttr(base.Path("ONE/B.ZIP"), ".COMMENTS", &found);
  EXPECT_FALSE(found) << "a file without attributes gets none";
  const std::string one = base.Read("ONE/FILES.BBS");
  EXPECT_TRUE(Has(EntryLine(one, "A.ZIP"), "New text of A")) << one;
  EXPECT_TRUE(Has(EntryLine(one, "B.ZIP"), "New text of B")) << one;

  const std::string two = base.Read("TWO/FILES.BBS");
  EXPECT_TRUE(Has(EntryLine(two, "ORPHAN.ZIP"), "From the attribute")) << two;
  EXPECT_FALSE(EntryLine(two, "BARE.ZIP").empty()) << two;
  EXPECT_TRUE(base.Exists("TWO/ORPHAN.ZIP"));
  EXPECT_TRUE(Has(EntryLine(base.Read("DELETED/ONE/FILES.BBS"), "GONER.ZIP"), "Deleted one"));
}

// MOVE between DATELIST areas keeps size and date; a MOVE into the file's own area under a
// second KTX name changes nothing; DEL of a listed file missing on disk, without KTXDELETEDIR,
// cuts only the entry. The DATELIST areas are not processed by the main run, so their lists
// stay as the control step left them.
TEST(KtxControlAttrRun, DateListMovesAndOneAreaUnderTwoNames) {
  SmallBase base;
  MakeBase(base, "KTXAREATRANS TRANS.TXT\r\nNOPROCESS AREA DL\r\nNOPROCESS AREA DL2\r\n");
  base.Write("TRANS.TXT", "NET.FIRST ONE\r\nNET.SECOND ONE\r\n");
  base.Write("ONE/FILES.BBS", base.Read("ONE/FILES.BBS") + "GONE.ZIP     not on disk\r\n");
  base.Write("CTL/JOB.CTL",
             "MOVE D.ZIP DL DL2\r\nMOVE A.ZIP NET.FIRST NET.SECOND\r\nDEL GONE.ZIP ONE\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  const std::string log = base.Log();
  EXPECT_EQ(base.Read("DL2/FILES.BBS"),
            "E.ZIP          5678 03-04-98  other\r\nD.ZIP          1234 01-02-99  dated\r\n");
  EXPECT_EQ(base.Read("DL/FILES.BBS"), "");
  EXPECT_EQ(base.Read("DL2/D.ZIP"), "d");
  EXPECT_TRUE(Has(log, "File lies in area NET.SECOND already, nothing to move")) << log;
  EXPECT_EQ(base.Read("ONE/A.ZIP"), "A.ZIP");
  const std::string one = base.Read("ONE/FILES.BBS");
  EXPECT_TRUE(Has(EntryLine(one, "A.ZIP"), "old a")) << one;
  EXPECT_TRUE(EntryLine(one, "GONE.ZIP").empty()) << one;
  EXPECT_FALSE(Has(log, "File not exist")) << log;
}

// A DESC text longer than one description is cut with a log line, in the list and again in the
// archive's FILE_ID.DIZ when wrapping makes it longer.
TEST(KtxControlAttrRun, OverlongDescriptionIsCut) {
  SmallBase base;
  MakeBase(base,
           "KTXDESCWIDTH 48\r\nARCHIVER ZIP\r\n  IDENT 0,504B0304\r\n"
           "  EXTRACT unzip -o -qq -C %A %F\r\n  ADD zip -q %A %F\r\nEND ARCHIVER\r\n");
  const fs::path work = base.Path("pack");
  fs::create_directories(work);
  WriteFileBytes(work / "FILE_ID.DIZ", "old\r\n");
  fs::remove(base.Path("ONE/A.ZIP"));
  ASSERT_TRUE(RunTool("cd " + work.string() + " && zip -q -X " + base.Path("ONE/A.ZIP").string() +
                      " FILE_ID.DIZ"))
      << "zip is needed";
  fs::remove_all(work);
  std::string text;
  while (text.size() < 9000) text += "abcdefg ";
  base.Write("CTL/JOB.CTL", "DESC A.ZIP ONE \"" + text + "\"\r\n");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err << base.Log();
  const std::string log = base.Log();
  EXPECT_EQ(Count(log, "Description of A.ZIP cut to 8191 bytes"), 2u) << log;
  EXPECT_TRUE(Has(log, "FILE_ID.DIZ updated")) << log;
  const fs::path out = base.Path("unpacked");
  fs::create_directories(out);
  ASSERT_TRUE(RunTool("cd " + out.string() + " && unzip -qq " + base.Path("ONE/A.ZIP").string()));
  const std::string diz = ReadFileBytes(out / "FILE_ID.DIZ");
  EXPECT_EQ(diz.size(), 8191u);
  EXPECT_EQ(diz.substr(diz.size() - 2), "\r\n");
  EXPECT_EQ(diz.substr(0, 50), "abcdefg abcdefg abcdefg abcdefg abcdefg abcdefg \r\n");
  EXPECT_TRUE(Has(EntryLine(base.Read("ONE/FILES.BBS"), "A.ZIP"), "abcdefg abcdefg")) << base.Read("ONE/FILES.BBS");
}

// A control file that cannot be opened (a write-only kernel attribute refuses reading even to
// root) ends the run with 104, one whose size promises more than can be read with 236; either
// is set aside as ".BAD" and the next run goes on.
TEST(KtxControlAttrRun, UnopenableAndShortControlFilesAreSetAside) {
  const struct {
    const char* target;
    int code;
  } cases[] = {
      {"/sys/bus/platform/drivers_probe", 104},
      {"/sys/devices/system/cpu/online", 236},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(fs::exists(c.target)) << c.target << " is needed (sysfs)";
    SmallBase base;
    MakeBase(base);
    fs::create_symlink(c.target, base.Path("CTL/JOB.CTL"));
    base.Write("CTL/LATER.CTL", "DEL A.ZIP ONE\r\n");
    RunResult r = base.Run();
    EXPECT_EQ(r.exit_code, c.code) << c.target << r.out << r.err << base.Log();
    EXPECT_TRUE(fs::is_symlink(base.Path("CTL/JOB.BAD"))) << c.target;
    EXPECT_FALSE(fs::is_symlink(base.Path("CTL/JOB.CTL"))) << c.target;
    EXPECT_TRUE(base.Exists("ONE/A.ZIP")) << c.target;
    r = base.Run();
    EXPECT_EQ(r.exit_code, 0) << c.target << r.out << r.err << base.Log();
    EXPECT_FALSE(base.Exists("ONE/A.ZIP")) << c.target;
    EXPECT_FALSE(base.Exists("CTL/LATER.CTL")) << c.target;
  }
}

}  // namespace
