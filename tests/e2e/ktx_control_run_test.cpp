// Runs of the real tabulon program with control files in KTXCONTROLDIR: the lists, the files on
// the disk and the log afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "archive_test_util.h"
#include "e2e/e2e_util.h"

namespace fs = std::filesystem;

namespace {

const std::string kConfig =
    "LOGFILE TABULON.LOG\r\nMAXAREAFILE AREAS.BBS\r\nKTXCONTROLDIR CTL\r\n"
    "FILELIST ALL.TXT ALL All files\r\nEND FILELIST\r\n";

std::string Area(const std::string& tag, const std::string& download,
                 const std::string& type = "") {
  return "AREA " + tag + "\r\n  DOWNLOAD " + download + "\r\n" +
         (type.empty() ? "" : "  TYPE " + type + "\r\n") + "END AREA\r\n";
}

// A line of the list starts with the name.
bool HasEntry(const std::string& list, const std::string& name) {
  return list.rfind(name + " ", 0) == 0 || Has(list, "\n" + name + " ") ||
         list.rfind(name + "\r", 0) == 0 || Has(list, "\n" + name + "\r");
}

// A file base of three areas: ONE and TWO normal, DL a DATELIST area, CDA a CD area.
void MakeBase(const Installation& inst, const std::string& extra_config = "") {
  fs::create_directories(inst.dir() / "CTL");
  inst.Write("TABULON.CFG", kConfig + extra_config);
  inst.Write("AREAS.BBS", Area("ONE", "ONE") + Area("TWO", "TWO") + Area("DL", "DL", "DATELIST") +
                              Area("CDA", "CDA", "CD"));
  inst.Write("ONE/FILES.BBS",
             "A.ZIP        first\r\n             more of A\r\nB.ZIP        second\r\n"
             "C.ZIP        third\r\nGONE.ZIP     not on disk\r\n");
  for (const char* f : {"A.ZIP", "B.ZIP", "C.ZIP", "ORPHAN.ZIP"}) inst.Write(std::string("ONE/") + f, f);
  inst.Write("TWO/FILES.BBS", "Z.ZIP        z");  // no final line break
  inst.Write("TWO/Z.ZIP", "z");
  inst.Write("DL/FILES.BBS", "D.ZIP          1234 01-02-99  dated\r\n");
  inst.Write("DL/D.ZIP", "d");
  inst.Write("CDA/FILES.BBS", "");
}

TEST(KtxControlRun, DeleteAndMoveWithEveryLineEnd) {
  Installation inst;
  MakeBase(inst, "KTXDELETEDIR DELETED\r\n");
  // CR LF, LF and CR line ends, lower-case words, a line that is no command.
  inst.Write("CTL/JOB.CTL",
             "del a.zip one\r\nMOVE B.ZIP ONE TWO\nNOTE this is ignored\rMOVE D.ZIP DL ONE\r\n"
             "DEL GONE.ZIP ONE\r\nDEL ORPHAN.ZIP ONE\r\n");
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  EXPECT_TRUE(Has(log, "Scanning Ctldir CTL\\")) << log;
  EXPECT_TRUE(Has(log, "Processing Ctlfile JOB.CTL")) << log;
  EXPECT_TRUE(Has(log, "[DEL A.ZIP ONE]")) << log;
  EXPECT_TRUE(Has(log, "[MOVE B.ZIP ONE TWO]")) << log;
  EXPECT_TRUE(Has(log, "Moving to DELETEDIR")) << log;
  EXPECT_FALSE(Has(log, "NOTE")) << log;
  EXPECT_FALSE(inst.Exists("CTL/JOB.CTL"));

  const std::string one = inst.Read("ONE/FILES.BBS");
  EXPECT_FALSE(HasEntry(one, "A.ZIP")) << one;
  EXPECT_FALSE(Has(one, "more of A")) << one;
  EXPECT_FALSE(HasEntry(one, "B.ZIP")) << one;
  EXPECT_TRUE(HasEntry(one, "C.ZIP")) << one;
  EXPECT_FALSE(HasEntry(one, "GONE.ZIP")) << one;
  // A DATELIST entry moved into a normal area loses its size and date.
  EXPECT_TRUE(Has(one, "D.ZIP        dated\r\n")) << one;
  EXPECT_TRUE(inst.Exists("ONE/D.ZIP"));
  EXPECT_FALSE(inst.Exists("ONE/A.ZIP"));
  EXPECT_FALSE(inst.Exists("ONE/ORPHAN.ZIP"));

  // The entry appended to a list without a final line break stands on a line of its own (the
  // run's rewrite then sorts the list).
  EXPECT_EQ(inst.Read("TWO/FILES.BBS"), "B.ZIP        second\r\nZ.ZIP        z\r\n");
  EXPECT_EQ(inst.Read("TWO/B.ZIP"), "B.ZIP");

  const std::string deleted = inst.Read("DELETED/ONE/FILES.BBS");
  EXPECT_TRUE(Has(deleted, "A.ZIP        first\r\n             more of A\r\n")) << deleted;
  EXPECT_TRUE(HasEntry(deleted, "GONE.ZIP")) << deleted;   // only the entry: no file
  EXPECT_TRUE(HasEntry(deleted, "ORPHAN.ZIP")) << deleted; // a file without entry
  EXPECT_EQ(inst.Read("DELETED/ONE/A.ZIP"), "A.ZIP");
  EXPECT_FALSE(inst.Exists("DELETED/ONE/GONE.ZIP"));
}

// Words that would reach outside the area, a directory, a move into the file's own area and
// CD areas: refused or handled without loss.
TEST(KtxControlRun, RefusalsLeaveTheBaseAsItWas) {
  Installation inst;
  MakeBase(inst);
  inst.Write("SECRET.TXT", "secret");
  fs::create_directories(inst.dir() / "ONE" / "SUB");
  inst.Write("CTL/BAD.CTL",
             "DEL ..\\SECRET.TXT ONE\r\nDEL ../SECRET.TXT ONE\r\nDEL *.* ONE\r\nDEL SUB ONE\r\n"
             "MOVE C.ZIP ONE ONE\r\nDEL A.ZIP NOSUCH\r\nDEL X.ZIP CDA\r\n"
             "MOVE B.ZIP ONE CDA\r\nMOVE GONE.ZIP ONE NOWHERE\r\nMOVE A.ZIP ONE NOWHERE\r\n");
  const std::string one_before = inst.Read("ONE/FILES.BBS");
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  EXPECT_TRUE(Has(log, "Bad file name (..\\SECRET.TXT), line skipped")) << log;
  EXPECT_TRUE(Has(log, "Bad file name (../SECRET.TXT), line skipped")) << log;
  EXPECT_TRUE(Has(log, "Bad file name (*.*), line skipped")) << log;
  EXPECT_TRUE(Has(log, "File lies in area ONE already, nothing to move")) << log;
  EXPECT_TRUE(Has(log, "Area (NOSUCH not exist")) << log;
  EXPECT_TRUE(Has(log, "Can't process CD-Areas")) << log;
  EXPECT_TRUE(Has(log, "File not exist")) << log;
  EXPECT_EQ(inst.Read("SECRET.TXT"), "secret");
  EXPECT_TRUE(fs::is_directory(inst.dir() / "ONE" / "SUB"));
  // A MOVE into a CD area or an unknown area without KTXERRORDIR leaves the file where it
  // is, with its entry (a typo in a control file costs nothing).
  EXPECT_TRUE(Has(log, "Can't write to CD-Areas, line skipped")) << log;
  EXPECT_TRUE(Has(log, "Destination area missing, line skipped")) << log;
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"})
    EXPECT_EQ(inst.Read(std::string("ONE/") + name), name);
  const std::string one = inst.Read("ONE/FILES.BBS");
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "GONE.ZIP"})
    EXPECT_TRUE(HasEntry(one, name)) << name << one;
  EXPECT_TRUE(Has(one, "more of A")) << one;
}

// A control line never takes a file Tabulon keeps in an area (its list, FILES.BBS or the
// area's own FILELIST, and the files beside it named like the list), whichever area of the line
// holds it: each such line is logged and skipped, and every list keeps its entries.
TEST(KtxControlRun, AnAreasOwnFilesAreNeverTaken) {
  Installation inst;
  MakeBase(inst, "KTXDELETEDIR DELETED\r\n");
  inst.Write("AREAS.BBS", Area("ONE", "ONE") + Area("TWO", "TWO") +
                              "AREA THREE\r\n  DOWNLOAD THREE\r\n  FILELIST THREE\\LIST.TXT\r\n"
                              "END AREA\r\n");
  inst.Write("ONE/FILES.BBS", inst.Read("ONE/FILES.BBS") + "LIST.TXT     a text upload\r\n");
  inst.Write("ONE/LIST.TXT", "upload");
  inst.Write("ONE/FILES.HTM", "<html>ONE</html>");
  inst.Write("THREE/LIST.TXT", "T.ZIP        t\r\n");
  inst.Write("THREE/T.ZIP", "t");
  inst.Write("CTL/JOB.CTL",
             "DEL FILES.BBS ONE\r\nMOVE FILES.BBS TWO ONE\r\nDEL FILES.HTM ONE\r\n"
             "MOVE LIST.TXT ONE THREE\r\nDEL LIST.TXT THREE\r\nDEL FILES.B$$ TWO\r\n");
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  for (const char* name : {"FILES.BBS", "FILES.HTM", "LIST.TXT", "FILES.B$$"})
    EXPECT_TRUE(Has(log, "List or work file (" + std::string(name) + "), line skipped")) << log;
  const std::string one = inst.Read("ONE/FILES.BBS");
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "LIST.TXT"})
    EXPECT_TRUE(HasEntry(one, name)) << name << one;
  EXPECT_TRUE(HasEntry(inst.Read("TWO/FILES.BBS"), "Z.ZIP"));
  EXPECT_TRUE(HasEntry(inst.Read("THREE/LIST.TXT"), "T.ZIP"));
  EXPECT_EQ(inst.Read("ONE/LIST.TXT"), "upload");
  EXPECT_EQ(inst.Read("ONE/FILES.HTM"), "<html>ONE</html>");
  EXPECT_FALSE(inst.Exists("DELETED"));
}

TEST(KtxControlRun, ErrorDirReceivesWhatCannotBeDelivered) {
  Installation inst;
  MakeBase(inst, "KTXERRORDIR ERR\r\n");
  inst.Write("CTL/JOB.CTL", "MOVE B.ZIP ONE CDA\r\nMOVE C.ZIP ONE NET.NEW\r\nMOVE A.ZIP ONE X..Y\r\n");
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  EXPECT_TRUE(Has(log, "Can't write to CD-Areas, moving to ERRORDIR")) << log;
  EXPECT_TRUE(Has(log, "Destination area missing, moving to ERRORDIR")) << log;
  EXPECT_TRUE(Has(log, "Bad area name (X..Y), line skipped")) << log;
  EXPECT_EQ(inst.Read("ERR/CDA/B.ZIP"), "B.ZIP");
  EXPECT_EQ(inst.Read("ERR/NET/NEW/C.ZIP"), "C.ZIP");
  EXPECT_TRUE(HasEntry(inst.Read("ERR/NET/NEW/FILES.BBS"), "C.ZIP"));
  EXPECT_TRUE(HasEntry(inst.Read("ONE/FILES.BBS"), "A.ZIP"));
  EXPECT_EQ(inst.Read("ONE/A.ZIP"), "A.ZIP");
}

TEST(KtxControlRun, OrderTranslationAndOwnListEntry) {
  Installation inst;
  MakeBase(inst, "KTXAREATRANS TRANS.TXT\r\n");
  // The first line of a name decides; ONE's own name does not reach it any more.
  inst.Write("TRANS.TXT", "; KTX name, local tag\r\nNET.FIRST TWO\r\nNET.FIRST ONE\r\nONE TWO\r\n");
  inst.Write("CTL/A-B.CTL", "DEL B.ZIP NET.FIRST\r\n");
  inst.Write("CTL/A.CTL", "DEL Z.ZIP NET.FIRST\r\nDEL C.ZIP ONE\r\n");
  inst.Write("CTL/FILES.BBS", "A.CTL        control file\r\nKEEP.TXT     other\r\n");
  inst.Write("CTL/LONGCONTROL.CTL", "DEL A.ZIP ONE\r\n");  // not 8.3: left alone
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  // Name parts are compared first: A before A-B, whatever the byte order says.
  EXPECT_LT(log.find("Processing Ctlfile A.CTL"), log.find("Processing Ctlfile A-B.CTL")) << log;
  EXPECT_FALSE(inst.Exists("TWO/Z.ZIP"));
  EXPECT_TRUE(Has(log, "[DEL B.ZIP NET.FIRST]")) << log;
  EXPECT_EQ(inst.Read("ONE/B.ZIP"), "B.ZIP");  // NET.FIRST is TWO, which has no B.ZIP
  EXPECT_EQ(inst.Read("ONE/C.ZIP"), "C.ZIP");  // ONE means TWO now
  EXPECT_EQ(inst.Read("CTL/FILES.BBS"), "KEEP.TXT     other\r\n");
  EXPECT_TRUE(Has(log, "Control file LONGCONTROL.CTL skipped: not a DOS name")) << log;
  EXPECT_TRUE(inst.Exists("CTL/LONGCONTROL.CTL"));
  EXPECT_TRUE(inst.Exists("ONE/A.ZIP"));
}

TEST(KtxControlRun, DebugModeAndSwitchOffLeaveEverything) {
  struct Case {
    const char* name;
    std::string config;
    std::vector<std::string> args;
    const char* log_line;  // expected in the log ("" for none)
  };
  const Case cases[] = {
      {"-T with both directories", "KTXDELETEDIR DEL\r\nKTXERRORDIR ERR\r\n", {"-T"},
       "Debug mode, not done: would move ONE\\A.ZIP to DEL\\ONE\\"},
      {"-T without KTXERRORDIR", "KTXDELETEDIR DEL\r\n", {"-T"},
       "Cfg mismatch, KTX-Ctl processing skipped"},
      {"-G", "", {"-G"}, ""},
  };
  for (const Case& c : cases) {
    Installation inst;
    MakeBase(inst, c.config);
    const std::string ctl = "DEL A.ZIP ONE\r\nMOVE B.ZIP ONE TWO\r\n";
    inst.Write("CTL/JOB.CTL", ctl);
    // -T leaves the list as it is; with -G the run's rewrite still lays it out (the
    // continuation line goes to the description column), with every entry in it.
    std::string one = inst.Read("ONE/FILES.BBS");
    if (c.args[0] == "-G")
      one = "A.ZIP        first\r\n" + std::string(31, ' ') + "more of A\r\nB.ZIP        second\r\n"
            "C.ZIP        third\r\nGONE.ZIP     not on disk\r\n";
    RunResult r = inst.Run("tabulon", c.args);
    ASSERT_EQ(r.exit_code, 0) << c.name << r.out << r.err;
    const std::string log = inst.Read("TABULON.LOG");
    if (*c.log_line) {
      EXPECT_TRUE(Has(log, c.log_line)) << c.name << log;
    }
    if (c.args[0] == "-G") {
      EXPECT_FALSE(Has(log, "Scanning Ctldir")) << log;
    }
    EXPECT_EQ(inst.Read("CTL/JOB.CTL"), ctl) << c.name;
    EXPECT_EQ(inst.Read("ONE/FILES.BBS"), one) << c.name;
    EXPECT_TRUE(inst.Exists("ONE/A.ZIP")) << c.name;
    EXPECT_TRUE(inst.Exists("ONE/B.ZIP")) << c.name;
    EXPECT_FALSE(inst.Exists("TWO/B.ZIP")) << c.name;
  }
}

TEST(KtxControlRun, NoControlFileLogsNothing) {
  Installation inst;
  MakeBase(inst, "DEBUGMODE\r\nKTXDELETEDIR DEL\r\n");
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  EXPECT_FALSE(Has(log, "Cfg mismatch")) << log;
  EXPECT_FALSE(Has(log, "Scanning Ctldir")) << log;
}

// 32767 bytes are read; one byte more ends the run with 208 and sets the file aside, so the
// next run goes on.
TEST(KtxControlRun, OversizeControlFileIsSetAside) {
  for (const std::size_t size : {std::size_t{32767}, std::size_t{32768}}) {
    Installation inst;
    MakeBase(inst);
    std::string ctl = "DEL A.ZIP ONE\r\n";
    ctl += std::string(size - ctl.size() - 2, 'x') + "\r\n";
    inst.Write("CTL/BIG.CTL", ctl);
    RunResult r = inst.Run("tabulon", {});
    if (size == 32767) {
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
      EXPECT_FALSE(inst.Exists("ONE/A.ZIP"));
      EXPECT_FALSE(inst.Exists("CTL/BIG.CTL"));
    } else {
      EXPECT_EQ(r.exit_code, 208) << r.out << r.err;
      EXPECT_TRUE(inst.Exists("ONE/A.ZIP"));
      EXPECT_EQ(inst.Read("CTL/BIG.BAD"), ctl);
      r = inst.Run("tabulon", {});
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    }
  }
}

TEST(KtxControlRun, ReadOnlyControlFileIsProcessed) {
  Installation inst;
  MakeBase(inst);
  inst.Write("CTL/RO.CTL", "DEL A.ZIP ONE\r\n");
  chmod((inst.dir() / "CTL" / "RO.CTL").c_str(), 0444);
  RunResult r = inst.Run("tabulon", {});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(inst.Exists("ONE/A.ZIP"));
}

const std::string kArchivers =
    "ARCHIVER ZIP\r\n  IDENT 0,504B0304\r\n  EXTRACT unzip -o -qq -C %A %F\r\n"
    "  ADD zip -q %A %F\r\nEND ARCHIVER\r\n"
    "ARCHIVER 7Z\r\n  IDENT 0,377ABCAF271C\r\n  EXTRACT 7z e -y -bd %A %F\r\n"
    "  ADD 7z a -bd %A %F\r\nEND ARCHIVER\r\n";

// Packs the members (name, text; a text starting with "->" makes a symbolic link) into an
// archive of the area with the real tool, dated 2001-02-03.
void Pack(const Installation& inst, const std::string& tool, const std::string& archive,
          const std::vector<std::pair<std::string, std::string>>& members) {
  const fs::path work = inst.dir() / "pack";
  fs::remove_all(work);
  fs::create_directories(work);
  std::string names;
  for (const auto& [name, text] : members) {
    if (text.rfind("->", 0) == 0) {
      fs::create_symlink(text.substr(2), work / name);
    } else {
      WriteFileBytes(work / name, text);
    }
    names += " " + name;
  }
  const std::string target = (inst.dir() / archive).string();
  fs::remove(inst.dir() / archive);
  const std::string pack = tool == "zip" ? "zip -q -y -X " + target + names
                                         : "7z a -bd -bso0 " + target + names;
  ASSERT_TRUE(RunTool("cd " + work.string() + " && " + pack + " && TZ=UTC touch -d '2001-02-03 04:05:06' " + target))
      << tool << " is needed";
  fs::remove_all(work);
}

std::string Member(const Installation& inst, const std::string& archive, const std::string& name) {
  const fs::path out = inst.dir() / "unpacked";
  fs::remove_all(out);
  fs::create_directories(out);
  RunTool("cd " + out.string() + " && 7z e -y -bd -bso0 -bse0 " + (inst.dir() / archive).string() + " " +
          name);
  return fs::exists(out / name) ? ReadFileBytes(out / name) : "(none)";
}

TEST(KtxControlRun, DescriptionsFromTheControlFileAndIntoTheArchive) {
  Installation inst;
  MakeBase(inst, kArchivers + "DLCOUNTER [00]\r\nKTXDESCWIDTH 20\r\n");
  inst.Write("ONE/FILES.BBS",
             "A.ZIP        [12] old text\r\n  more\r\nB.ZIP        [3] old\r\nC.ZIP        c\r\n"
             "S.7Z         s\r\n");
  Pack(inst, "zip", "ONE/A.ZIP", {{"file_id.diz", "old diz\r\n"}, {"README", "r"}});
  Pack(inst, "zip", "ONE/B.ZIP", {{"README", "r"}});
  Pack(inst, "7z", "ONE/S.7Z", {{"FILE_ID.DIZ", "old\r\n"}});
  const auto stamp_a = fs::last_write_time(inst.dir() / "ONE" / "A.ZIP");
  inst.Write("CTL/JOB.CTL",
             "DESC A.ZIP ONE \"A new text that is long, wrapped in the archive\"\r\n"
             "DESC B.ZIP ONE \"new \x16\x05\" trailing\"\r\n"
             "DESC C.ZIP ONE no quotes\r\n"
             "DESC D.ZIP DL \"dated anew\"\r\n"
             "DESC S.7Z ONE \"seven\"\r\n");
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  // The counter of the template's length is kept, a shorter one dropped; the old entry goes
  // with all its lines; control bytes never reach the list; a text without quotes gives an
  // empty description. The run's rewrite then lays the list out: the long line flows on to a
  // continuation line and the empty description shows the no-description text.
  EXPECT_EQ(inst.Read("ONE/FILES.BBS"),
            "A.ZIP        [12] A new text that is long, wrapped in the\r\n" + std::string(31, ' ') +
                "archive\r\n"
                "B.ZIP        new \" trailing\r\n"
                "C.ZIP        <No Description available>\r\n"
                "S.7Z         seven\r\n");
  EXPECT_TRUE(Has(inst.Read("DL/FILES.BBS"), "D.ZIP          1234 01-02-99  dated anew\r\n"));
  // The archive's FILE_ID.DIZ (in the archive's spelling) gets the wrapped text, and the
  // archive keeps its date; an archive without one gets none.
  EXPECT_EQ(Member(inst, "ONE/A.ZIP", "file_id.diz"),
            "A new text that is \r\nlong, wrapped in \r\nthe archive\r\n");
  EXPECT_EQ(fs::last_write_time(inst.dir() / "ONE" / "A.ZIP"), stamp_a);
  EXPECT_EQ(Member(inst, "ONE/B.ZIP", "FILE_ID.DIZ"), "(none)");
  EXPECT_EQ(Member(inst, "ONE/B.ZIP", "file_id.diz"), "(none)");
  EXPECT_EQ(Member(inst, "ONE/S.7Z", "FILE_ID.DIZ"), "seven\r\n");
  EXPECT_TRUE(Has(log, "FILE_ID.DIZ updated")) << log;
  EXPECT_FALSE(inst.Exists("FILE_ID.DIZ"));
  EXPECT_FALSE(inst.Exists("file_id.diz"));
}

TEST(KtxControlRun, ImportFromTheArchive) {
  Installation inst;
  MakeBase(inst, kArchivers);
  inst.Write("ONE/FILES.BBS", "A.ZIP        old a\r\nB.ZIP        old b\r\nL.ZIP        old l\r\n"
                             "X.ZIP        old x\r\n");
  Pack(inst, "zip", "ONE/A.ZIP", {{"FILE_ID.DIZ", "\r\n  \r\nFirst line\nsecond\x16\x05\r\n\t third\r\n\x1A"}});
  Pack(inst, "zip", "ONE/B.ZIP", {{"README", "r"}});
  Pack(inst, "zip", "ONE/L.ZIP", {{"FILE_ID.DIZ", "->/etc/hostname"}});
  Pack(inst, "zip", "ONE/X.ZIP", {{"FILE_ID.DIZ", std::string(5'000'000, 'B')}});  // unpacks to 5 MB
  inst.Write("CTL/JOB.CTL", "IDIZ A.ZIP ONE\r\nIDIZ B.ZIP ONE\r\nIDIZ L.ZIP ONE\r\nIDIZ X.ZIP ONE\r\n");
  RunResult r = inst.Run("tabulon", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string log = inst.Read("TABULON.LOG");
  const std::string one = inst.Read("ONE/FILES.BBS");
  EXPECT_TRUE(Has(one, "A.ZIP        First line\r\n")) << one;
  EXPECT_TRUE(Has(one, "second\r\n")) << one;
  EXPECT_FALSE(Has(one, "\x16")) << one;
  EXPECT_TRUE(Has(one, "B.ZIP        old b\r\n")) << one;
  EXPECT_TRUE(Has(one, "L.ZIP        old l\r\n")) << one;
  EXPECT_TRUE(Has(log, "FILE_ID.DIZ imported")) << log;
  EXPECT_TRUE(Has(log, "FILE_ID.DIZ is a symbolic link, not taken")) << log;
  EXPECT_TRUE(Has(one, "X.ZIP        old x\r\n")) << one;
  EXPECT_TRUE(Has(log, " TBN3 FILE_ID.DIZ import failed: the archiver wrote a file past 4096 KB\r\n"))
      << log;
  EXPECT_FALSE(inst.Exists("FILE_ID.DIZ"));
}

// The leak checker of a sanitized build cannot work in a traced process.
const char* const kNoLeakCheckUnderTrace = "ASAN_OPTIONS=detect_leaks=0";

// Every file of an installation (relative path -> bytes) but the log and the program links.
std::map<std::string, std::string> Tree(const Installation& inst) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(inst.dir())) {
    const std::string rel = fs::relative(entry.path(), inst.dir()).generic_string();
    if (entry.is_symlink() || rel == "TABULON.LOG" || rel == "trace.txt") continue;
    tree[rel] = entry.is_directory() ? "(folder)" : ReadFileBytes(entry.path());
  }
  return tree;
}

// A call of the run that replaces, moves, links or erases a file: its name, its number among
// the calls of that name (strace's "when=" counts so), and whether it writes a list or erases
// the control file (else it moves a file of an area).
struct TracedCall {
  std::string name;
  int number = 0;
  bool list_or_control = false;
};

// Such calls in the order a run makes them, up to the erase of its control file, from strace's
// trace of an undisturbed run. The busy file's calls come before the step changes anything:
// they are counted, not returned.
std::vector<TracedCall> CallsOfTheControlStep(const Installation& inst) {
  const RunResult r = inst.Run("strace", {"-f", "-o", "trace.txt", "-e",
                                          "trace=rename,renameat,renameat2,link,linkat,unlink,"
                                          "unlinkat", "./tabulon"},
                               {kNoLeakCheckUnderTrace});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::vector<TracedCall> calls;
  std::map<std::string, int> seen;
  std::istringstream trace(inst.Read("trace.txt"));
  for (std::string line; std::getline(trace, line);) {
    const std::size_t name = line.find_first_not_of(' ', line.find(' '));
    const std::string call = line.substr(name, line.find('(', name) - name);
    for (const char* kept :
         {"rename", "renameat", "renameat2", "link", "linkat", "unlink", "unlinkat"}) {
      if (call != kept) continue;
      const int number = ++seen[call];
      if (!Has(line, "TABULON.BSY"))
        calls.push_back({call, number, Has(line, "FILES.BBS") || Has(line, "CTL/JOB.CTL")});
    }
    if (Has(line, "CTL/JOB.CTL")) break;
  }
  return calls;
}

// The control step killed before each of its calls of one kind in turn (the last one the erase
// of the control file, so the next run carries out a control file that is done): the next run
// finishes what the killed one began, and the base ends exactly as after an undisturbed run (no
// entry lost, none twice, no work file left). Moves with an entry, a move of a file without
// entry and a DEL into the delete directory. The kinds are two tests, so that each keeps well
// inside the time a test may take on a loaded machine.
void KillBeforeEachCallOfTheControlStep(bool list_or_control) {
  ASSERT_TRUE(fs::exists("/usr/bin/strace")) << "strace is needed for this test";
  const auto make = [](const Installation& inst) {
    MakeBase(inst, "KTXDELETEDIR DELETED\r\n");
    fs::create_symlink("/usr/bin/strace", inst.dir() / "strace");
    inst.Write("CTL/JOB.CTL",
               "MOVE A.ZIP ONE TWO\r\nDEL B.ZIP ONE\r\nMOVE ORPHAN.ZIP ONE TWO\r\n"
               "MOVE D.ZIP DL ONE\r\n");
  };
  Installation reference;
  make(reference);
  std::vector<TracedCall> calls = CallsOfTheControlStep(reference);
  std::erase_if(calls, [&](const TracedCall& c) { return c.list_or_control != list_or_control; });
  ASSERT_FALSE(calls.empty());
  const auto expected = Tree(reference);
  ASSERT_EQ(expected.count("TWO/A.ZIP"), 1u);
  ASSERT_EQ(expected.count("DELETED/ONE/B.ZIP"), 1u);

  for (const TracedCall& call : calls) {
    const std::string point = call.name + " " + std::to_string(call.number);
    Installation inst;
    make(inst);
    const RunResult killed = inst.Run(
        "strace", {"-f", "-o", "/dev/null", "-e",
                   "inject=" + call.name + ":signal=KILL:when=" + std::to_string(call.number),
                   "./tabulon"},
        {kNoLeakCheckUnderTrace});
    EXPECT_EQ(killed.signal, SIGKILL) << point << ": not killed" << killed.err;
    const RunResult next = inst.Run("tabulon", {});
    EXPECT_EQ(next.exit_code, 0) << point << next.out << next.err;
    const auto got = Tree(inst);
    for (const auto& [rel, bytes] : expected) {
      const auto it = got.find(rel);
      EXPECT_TRUE(it != got.end() && it->second == bytes)
          << "killed at " << point << ": " << rel << " is "
          << (it == got.end() ? "missing" : "\n" + it->second) << "\n--- expected:\n" << bytes
          << "\n--- log:\n" << inst.Read("TABULON.LOG");
    }
    for (const auto& [rel, bytes] : got)
      EXPECT_EQ(expected.count(rel), 1u) << "killed at " << point << ": " << rel << " is left over";
  }
}

TEST(KtxControlRun, KilledAtAnyMoveOfAFileTheNextRunFinishes) {
  KillBeforeEachCallOfTheControlStep(false);
}

TEST(KtxControlRun, KilledAtAnyListWriteTheNextRunFinishes) {
  KillBeforeEachCallOfTheControlStep(true);
}

}  // namespace
