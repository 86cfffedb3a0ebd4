// The real kordex program: TBNANNO.IDX compared byte for byte with the records expected.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "e2e/e2e_util.h"

namespace {

namespace fs = std::filesystem;

// 2020-01-02 03:04:06 as seconds since 1970 (an even second: the packed stamp keeps it).
constexpr int64_t kFileTime = 1577934246;

// Builds one expected 16-byte index record: the name padded with zero bytes to 12, then the time
// as four bytes, lowest first. Rec("OLD.ZIP", 1) is seven letters, five zero bytes and 01 00 00
// 00. A full 8.3 name such as LONGNAME.ZIP fills all 12 bytes and has no terminator; a longer one
// would be cut by resize.
std::string Rec(const std::string& name, uint32_t time) {
  std::string r = name;
  r.resize(12, '\0');
  for (int i = 0; i < 4; ++i) r += static_cast<char>((time >> (8 * i)) & 0xFF);
  return r;
}

// Sets both access and modification time to a whole second. ASSERT_EQ leaves only this helper when
// it fails: the failure is recorded, but the calling test runs on.
void SetTime(const Installation& inst, const std::string& rel, int64_t t) {
  timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (inst.dir() / rel).c_str(), times, 0), 0) << rel;
}

// The time has to be set after the write, as writing the data would stamp the file with the
// current time.
void AddFile(const Installation& inst, const std::string& rel, int64_t t = kFileTime) {
  inst.Write(rel, "data");
  SetTime(inst, rel, t);
}

// The FILELIST and ARCHIVER blocks are there to be skipped by kordex; what the tests rely on is
// LOGFILE, whose log they read back, and MAXAREAFILE, which leads to the area file.
constexpr char kConfig[] =
    "; Tabulon's own settings are read without complaint\r\n"
    "LOGFILE KORDEX.LOG\r\n"
    "MAXAREAFILE AREAS.BBS\r\n"
    "NEWFILEDAYS 7\r\n"
    "FILELIST ALLFILES\r\n"
    "  TEMPLATE ALL.TPL\r\n"
    "END FILELIST\r\n"
    "ARCHIVER ZIP\r\n"
    "  EXT ZIP\r\n"
    "END ARCHIVER\r\n";

// Order of names, a full 8.3 name, the colour header, a duplicate, an offline entry, a wildcard
// line, a long name and a DATELIST area with a good and a bad date.
void MakeFileBase(const Installation& inst) {
  inst.Write("TABULON.CFG", kConfig);
  // Areas inside the division are logged with its name in front, as Div.Pics, while MAIN and Last
  // stand outside it. The backslash paths must reach the FILES/... directories filled below.
  // NoList gets neither a directory nor a list and has to be reported as empty.
  inst.Write("AREAS.BBS",
             "% the BBS area file\r\n"
             "FILEAREA MAIN\r\n"
             "  DOWNLOAD FILES\\MAIN\r\n"
             "  DESC Main files\r\n"
             "END FILEAREA\r\n"
             "FILEDIVISIONBEGIN Div\r\n"
             "AREA Pics\r\n"
             "  DOWNLOAD FILES\\PICS\r\n"
             "END AREA\r\n"
             "AREA Old\r\n"
             "  DOWNLOAD FILES\\OLD\r\n"
             "  TYPE DATELIST\r\n"
             "END AREA\r\n"
             "AREA NoList\r\n"
             "  DOWNLOAD FILES\\NOLIST\r\n"
             "END AREA\r\n"
             "FILEDIVISIONEND\r\n"
             "AREA Last\r\n"
             "  DOWNLOAD FILES\\LAST\r\n"
             "% the area file ends without END AREA: the area still counts\r\n");
  // X.TXT is on the disk but in no list, so it must not turn up in the index: the lists decide,
  // not the directory.
  for (const char* f : {"README.TXT", "ABC.ARJ", "README", "AB.ZIP", "LONGNAME.ZIP", "X.TXT"})
    AddFile(inst, std::string("FILES/MAIN/") + f);
  // The entry is listed as SUB\INNER.ZIP, but its record carries the bare name INNER.ZIP. Its own
  // time, 8 seconds later, shows that the stamp came from the right file; the offsets used here
  // are even so that the packed stamp keeps them.
  AddFile(inst, "FILES/MAIN/SUB/INNER.ZIP", kFileTime + 8);
  // Six entries of this list reach the index: README.TXT, ABC.ARJ, README, AB.ZIP once,
  // LONGNAME.ZIP and INNER.ZIP. The two that are not on the disk, the second AB.ZIP and the
  // 15-character name are each expected as a log line instead.
  inst.Write("FILES/MAIN/FILES.BBS",
             "NOTINDEX.ZIP colour header\x16\x05\r\n"
             "README.TXT   The read-me text\r\n"
             " +continued\r\n"
             "ABC.ARJ      An archive\r\n"
             "-----------------\r\n"
             "README       No extension\r\n"
             "AB.ZIP       Short base\r\n"
             "AB.ZIP       Named twice\r\n"
             "GONE.ZIP     Not on the disk\r\n"
             "TOOLONGNAME.ZIP Never in the index\r\n"
             "                continued, and the entries after it are read\r\n"
             "LONGNAME.ZIP Twelve characters\r\n"
             "SUB\\INNER.ZIP In a directory of its own\r\n"
             "SUB\\NONE.ZIP  Not there\r\n");
  AddFile(inst, "FILES/PICS/A.GIF", kFileTime + 2);
  AddFile(inst, "FILES/PICS/B.GIF", kFileTime + 4);
  AddFile(inst, "FILES/PICS/C.JPG", kFileTime + 6);
  // Matches *.GIF in the list but has 17 characters, so the wildcard must not bring it into the
  // index. That leaves A.GIF, B.GIF and C.JPG, the "3 files scanned and sorted" of the log.
  AddFile(inst, "FILES/PICS/VERYLONGNAME1.GIF");
  // An LF-only list.
  inst.Write("FILES/PICS/FILES.BBS", "C.JPG a picture\n*.GIF all the others\n");
  // This area is the one left open at the end of AREAS.BBS; the Z.ZIP record proves that it was
  // still processed.
  AddFile(inst, "FILES/LAST/Z.ZIP");
  inst.Write("FILES/LAST/FILES.BBS", "Z.ZIP the last one\r\n");
  // None of these files exists on the disk: in a DATELIST area the record's time comes from the
  // date in the list. Month 13 drops OLD2.ZIP, and OLD3.ZIP shows that an entry needs no
  // description.
  inst.Write("FILES/OLD/FILES.BBS",
             "OLD1.ZIP 1000 05-30-99 Old one\r\n"
             "OLD2.ZIP 1000 13-30-99 Bad month\r\n"
             "OLD3.ZIP 1000 12-31-05\r\n");
}

// Narrows to the 32 bits a record holds.
uint32_t T(int64_t t) { return static_cast<uint32_t>(t); }

// The whole index for MakeFileBase, 12 records or 192 bytes, with the file times moved by shift
// seconds. OLD1.ZIP and OLD3.ZIP are not moved: their values are midnight of 1999-05-30 and
// 2005-12-31, taken from the list's text, so the time zone has no effect on them. A file added to
// the base needs its record here at its sorted place, and the count of 12 in the log check
// changed.
std::string ExpectedIndex(int64_t shift) {
  // The names sort by byte value: AB.ZIP comes before ABC.ARJ because '.' is lower than 'C', and
  // README before README.TXT because the zero padding is lower than '.'.
  return Rec("A.GIF", T(kFileTime + 2 + shift)) + Rec("AB.ZIP", T(kFileTime + shift)) +
         Rec("ABC.ARJ", T(kFileTime + shift)) + Rec("B.GIF", T(kFileTime + 4 + shift)) +
         Rec("C.JPG", T(kFileTime + 6 + shift)) + Rec("INNER.ZIP", T(kFileTime + 8 + shift)) +
         Rec("LONGNAME.ZIP", T(kFileTime + shift)) +
         Rec("OLD1.ZIP", 928022400) + Rec("OLD3.ZIP", 1135987200) +
         Rec("README", T(kFileTime + shift)) + Rec("README.TXT", T(kFileTime + shift)) +
         Rec("Z.ZIP", T(kFileTime + shift));
}

// Covers the full path from configuration through area file and lists to the sorted index, then
// checks in the log why each rejected entry was left out.
TEST(KordexIndexTest, FileBaseGivesTheRecordsInOrder) {
  Installation inst({"kordex"});
  MakeFileBase(inst);
  RunResult r = inst.Run("kordex", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(inst.Read("TBNANNO.IDX"), ExpectedIndex(0));
  // The busy file belongs to the run and must be gone once it has ended.
  EXPECT_FALSE(inst.Exists("TABULON.BSY"));
  std::string log = inst.Read("KORDEX.LOG");
  // The lines are searched from " KRDX " on, so what stands before it is not compared. The runtime
  // lines stop after the minutes, as the seconds vary from run to run.
  for (const char* line : {
           " KRDX Begin KORDEX 3.10-Linux (30.May 99)",
           " KRDX Duplicate entry (AB.ZIP) in area MAIN ignored",
           " KRDX Offline entry (GONE.ZIP) in area MAIN ignored",
           " KRDX Offline entry (SUB\\NONE.ZIP) in area MAIN ignored",
           " KRDX Bad filename (TOOLONGNAME.ZIP) in area MAIN ignored",
           " KRDX Datelist entry (OLD2.ZIP) in area Div.Old with bad date/size value",
           " KRDX Processing area Div.Pics",
           " KRDX 3 files scanned and sorted",
           " KRDX Write 12 sorted entrys to index",
           " KRDX Empty area (Div.NoList)",
           " KRDX Runtime: 00:00:",
           "    Files/sec: ",
           " KRDX Active 00:00:",
           " KRDX End (Exitcode 0)",
       })
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  // The colour header must not be taken for an entry at all: as one, it would be missing from the
  // disk and be logged as offline.
  EXPECT_EQ(log.find("NOTINDEX"), std::string::npos);
}

TEST(KordexIndexTest, DosFlavourWritesTheSameIndex) {
  Installation inst({"kordex", "kordex-dos"});
  MakeFileBase(inst);
  RunResult native = inst.Run("kordex", {});
  ASSERT_EQ(native.exit_code, 0) << native.out << native.err;
  const std::string index = inst.Read("TBNANNO.IDX");
  EXPECT_EQ(index, ExpectedIndex(0));
  // Both files are emptied between the runs, so that the index and the log lines checked below can
  // only come from the second program.
  inst.Write("TBNANNO.IDX", "");
  inst.Write("KORDEX.LOG", "");
  RunResult dos = inst.Run("kordex-dos", {});
  ASSERT_EQ(dos.exit_code, 0) << dos.out << dos.err;
  EXPECT_EQ(inst.Read("TBNANNO.IDX"), index);
  std::string log = inst.Read("KORDEX.LOG");
  EXPECT_NE(log.find(" KRDX Begin KORDEX 3.10-DPMI (30.May 99)"), std::string::npos) << log;
  EXPECT_NE(log.find(" KRDX Running under DOS V6.22\r\n"), std::string::npos) << log;
}

TEST(KordexIndexTest, LocalTimeZoneGivesLocalDates) {
  Installation inst({"kordex"});
  MakeFileBase(inst);
  // Five hours west of UTC, no daylight saving: the local clock reads five hours less.
  RunResult r = inst.Run("kordex", {}, {"TZ=EST5"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // Each file time is 18000 seconds lower, so 03:04:06 on 2 January becomes 22:04:06 on 1 January.
  // The DATELIST records stay as they were.
  EXPECT_EQ(inst.Read("TBNANNO.IDX"), ExpectedIndex(-5 * 3600));
}

// A duplicate here means the same name and the same time, even across areas. SAME.ZIP has equal
// times in ONE and TWO and is written once; OTHER.ZIP differs by 10 seconds and gives two records.
TEST(KordexIndexTest, DupeCheckWritesExactDuplicatesOnce) {
  Installation inst({"kordex"});
  inst.Write("TABULON.CFG", "MAXAREAFILE AREAS.BBS\r\nLOGFILE KORDEX.LOG\r\n");
  inst.Write("AREAS.BBS",
             "AREA ONE\r\nDOWNLOAD ONE\r\nEND AREA\r\n"
             "AREA TWO\r\nDOWNLOAD TWO\r\nEND AREA\r\n");
  AddFile(inst, "ONE/SAME.ZIP");
  AddFile(inst, "ONE/OTHER.ZIP");
  AddFile(inst, "TWO/SAME.ZIP");
  AddFile(inst, "TWO/OTHER.ZIP", kFileTime + 10);
  inst.Write("ONE/FILES.BBS", "SAME.ZIP x\r\nOTHER.ZIP y\r\n");
  inst.Write("TWO/FILES.BBS", "SAME.ZIP x\r\nOTHER.ZIP y\r\n");
  RunResult r = inst.Run("kordex", {"-D", "-B"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // The same name with another time is written too, next to it: in front, as OTHER.ZIP is the
  // smallest name so far.
  EXPECT_EQ(inst.Read("TBNANNO.IDX"), Rec("OTHER.ZIP", T(kFileTime + 10)) +
                                          Rec("OTHER.ZIP", T(kFileTime)) +
                                          Rec("SAME.ZIP", T(kFileTime)));
  std::string log = inst.Read("KORDEX.LOG");
  EXPECT_NE(log.find("Duplicate entry (SAME.ZIP) in area TWO ignored"), std::string::npos);
  EXPECT_NE(log.find("Dupecheck enabled"), std::string::npos);
  // With -B the log of the run starts with an empty line.
  EXPECT_EQ(log.substr(0, 2), "\r\n");
}

TEST(KordexIndexTest, AreaFileWithOnlyCommentsGivesAnEmptyIndex) {
  Installation inst({"kordex"});
  inst.Write("TABULON.CFG", "MAXAREAFILE AREAS.BBS\r\n");
  inst.Write("AREAS.BBS", "% nothing here\r\n; nor here\r\n");
  // An index from an earlier run, which the new and empty one has to replace. Existence is checked
  // apart from the content below, so that deleting the old file without writing a new one fails
  // the test.
  inst.Write("TBNANNO.IDX", Rec("OLD.ZIP", 1));
  RunResult r = inst.Run("kordex", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(inst.Exists("TBNANNO.IDX"));
  EXPECT_EQ(inst.Read("TBNANNO.IDX"), "");
}

TEST(KordexIndexTest, AreaWithoutDownloadIsSkipped) {
  // Its list would otherwise be read from the program's own directory.
  Installation inst({"kordex"});
  inst.Write("TABULON.CFG", "LOGFILE KORDEX.LOG\r\nMAXAREAFILE AREAS.BBS\r\n");
  inst.Write("AREAS.BBS", "FILEAREA NODIR\r\n  DOWNLOAD\r\nEND FILEAREA\r\n");
  // The bait: a file and a matching list in the program's directory. If the empty DOWNLOAD were
  // taken as the current directory, HERE.ZIP would get a record.
  AddFile(inst, "HERE.ZIP");
  inst.Write("FILES.BBS", "HERE.ZIP  a file of the program's directory\r\n");
  RunResult r = inst.Run("kordex", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(inst.Read("TBNANNO.IDX"), "");
  EXPECT_NE(inst.Read("KORDEX.LOG").find("Area NODIR has no DOWNLOAD directory, skipped"),
            std::string::npos);
}

// Each case breaks the area file in one way: a division closed but never opened (248), an unknown
// END inside or outside an area (249), a division never closed (250), an include that is missing
// or endless (252). None of them may touch the index already there.
TEST(KordexIndexTest, AreaFileErrorsKeepTheOldIndex) {
  struct Case {
    const char* areas;
    int code;
  } cases[] = {
      {"FILEDIVISIONEND\r\n", 248},
      {"AREA A\r\nEND SOMETHING\r\n", 249},
      {"END SOMETHING\r\n", 249},
      {"FILEDIVISIONBEGIN D\r\nAREA A\r\nEND AREA\r\n", 250},
      {"INCLUDE MISSING.BBS\r\n", 252},
      {"INCLUDE AREAS.BBS\r\n", 252},  // includes itself: the nesting is bounded
  };
  for (const Case& c : cases) {
    Installation inst({"kordex"});
    inst.Write("TABULON.CFG", "MAXAREAFILE AREAS.BBS\r\n");
    inst.Write("AREAS.BBS", c.areas);
    inst.Write("TBNANNO.IDX", Rec("OLD.ZIP", 1));
    RunResult r = inst.Run("kordex", {});
    EXPECT_EQ(r.exit_code, c.code) << c.areas;
    // The record with time 1 matches no file of the installation, so finding it unchanged means
    // that nothing was rewritten.
    EXPECT_EQ(inst.Read("TBNANNO.IDX"), Rec("OLD.ZIP", 1)) << c.areas;
    EXPECT_EQ(r.out.find("Successful completed."), std::string::npos);
  }
}

TEST(KordexIndexTest, IncludedAreaFileLinesCountOn) {
  Installation inst({"kordex"});
  inst.Write("TABULON.CFG", "LOGFILE KORDEX.LOG\r\nMAXAREAFILE AREAS.BBS\r\n");
  inst.Write("AREAS.BBS", "% the areas\r\nINCLUDE MORE.BBS\r\n");
  inst.Write("MORE.BBS", "AREA A\r\nEND WHAT\r\n");
  RunResult r = inst.Run("kordex", {});
  EXPECT_EQ(r.exit_code, 249);
  std::string log = inst.Read("KORDEX.LOG");
  EXPECT_NE(log.find("Not supported keyword"), std::string::npos) << log;
  EXPECT_NE(log.find("\xC0\xC4[4] END WHAT"), std::string::npos) << log;

  // A division left open is the file's end: no line is named.
  inst.Write("MORE.BBS", "FILEDIVISIONBEGIN D\r\n");
  // Without emptying the log, the numbered line of the first run could still be found and fail the
  // last check.
  inst.Write("KORDEX.LOG", "");
  r = inst.Run("kordex", {});
  EXPECT_EQ(r.exit_code, 250);
  log = inst.Read("KORDEX.LOG");
  EXPECT_NE(log.find("Unexpected end of file. FileDivison not closed !"), std::string::npos) << log;
  EXPECT_EQ(log.find("\xC0\xC4["), std::string::npos) << log;
}

TEST(KordexIndexTest, IndexThatCannotBeReplacedEndsWithAnError) {
  Installation inst({"kordex"});
  inst.Write("TABULON.CFG", "MAXAREAFILE AREAS.BBS\r\nLOGFILE KORDEX.LOG\r\n");
  inst.Write("AREAS.BBS", "% no areas\r\n");
  // A directory in the index's place: the rename fails, the run must not report success.
  fs::create_directories(inst.dir() / "TBNANNO.IDX" / "KEEP");
  RunResult r = inst.Run("kordex", {});
  EXPECT_EQ(r.exit_code, 53) << r.out;
  // KEEP makes the directory non-empty, so it can neither be replaced by a rename nor removed by a
  // plain delete. The temporary file must still be cleaned up after the failure.
  EXPECT_TRUE(fs::is_directory(inst.dir() / "TBNANNO.IDX" / "KEEP"));
  EXPECT_FALSE(inst.Exists("TBNANNO.$$$"));
  std::string log = inst.Read("KORDEX.LOG");
  EXPECT_NE(log.find("Can't rename file "), std::string::npos) << log;
  EXPECT_NE(log.find("End (Exitcode 53)"), std::string::npos) << log;
}

TEST(KordexIndexTest, OtherConfigurationDirectory) {
  Installation inst({"kordex"});
  // The log's directory is made; after its header only the classes named (and '+', '!', FEh)
  // reach it.
  inst.Write("CFG/MY.CFG", "LOGFILE LOGS/K.LOG %\r\nMAXAREAFILE CFG/AREAS.BBS\r\n");
  inst.Write("CFG/AREAS.BBS", "AREA A\r\nDOWNLOAD FILES\r\nEND AREA\r\n");
  AddFile(inst, "FILES/ONE.ZIP");
  inst.Write("FILES/FILES.BBS", "ONE.ZIP x\r\n");
  // Options are read from the last to the first: of two -C the first one counts.
  RunResult r = inst.Run("kordex", {"-C" + (inst.dir() / "CFG" / "MY.CFG").string(), "-CNONE.CFG"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // The index goes to the directory of the configuration file. The log, the area file and FILES
  // are still found from the installation's own directory.
  EXPECT_EQ(inst.Read("CFG/TBNANNO.IDX"), Rec("ONE.ZIP", T(kFileTime)));
  EXPECT_FALSE(inst.Exists("TBNANNO.IDX"));
  std::string log = inst.Read("LOGS/K.LOG");
  for (const char* line : {" KRDX Begin KORDEX", " KRDX Processing area A", " KRDX End (Exitcode 0)"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  // Lines of classes not named in LOGFILE must be absent. The literal is split before "File"
  // because F is a hex digit and would otherwise be read as part of the \xC4 escape.
  for (const char* line : {" KRDX \xC3\xC4" "File ", " KRDX Runtime: "})
    EXPECT_EQ(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST(KordexIndexTest, LogTextIsCutAt255) {
  // The text is cut, not the line with its prefix.
  Installation inst({"kordex"});
  const std::string division(200, 'D');
  inst.Write("TABULON.CFG", "LOGFILE KORDEX.LOG\r\nMAXAREAFILE AREAS.BBS\r\n");
  inst.Write("AREAS.BBS", "FILEDIVISIONBEGIN " + division + "\r\nFILEDIVISIONBEGIN " + division +
                              "\r\nAREA A\r\nDOWNLOAD FILES\r\nEND AREA\r\n"
                              "FILEDIVISIONEND\r\nFILEDIVISIONEND\r\n");
  RunResult r = inst.Run("kordex", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // The prefix "Processing area " takes 16 characters, the first division 200 and the dot 1, which
  // leaves 38 of the second division's 200. The line end in the search below proves that the cut
  // falls exactly there; the area name A is lost.
  const std::string text = ("Processing area " + division + "." + division).substr(0, 255);
  EXPECT_NE(inst.Read("KORDEX.LOG").find(" KRDX " + text + "\r\n"), std::string::npos);
}

TEST(KordexIndexTest, HomeDirRuleOfTheAreaFile) {
  // With USEMAXHOMEDIR a relative DOWNLOAD lies under the area file's directory, as Tabulon
  // reads it.
  Installation inst({"kordex"});
  inst.Write("TABULON.CFG", "USEMAXHOMEDIR\r\nMAXAREAFILE BBS/AREAS.BBS\r\n");
  inst.Write("BBS/AREAS.BBS", "AREA A\r\nDOWNLOAD FILES\r\nEND AREA\r\n");
  AddFile(inst, "BBS/FILES/ONE.ZIP");
  inst.Write("BBS/FILES/FILES.BBS", "ONE.ZIP x\r\n");
  RunResult r = inst.Run("kordex", {});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // Only the DOWNLOAD path moves under BBS: the index stays next to TABULON.CFG, not next to the
  // area file.
  EXPECT_EQ(inst.Read("TBNANNO.IDX"), Rec("ONE.ZIP", T(kFileTime)));
}

// Exit code, busy file and index are checked together for each case, since a run that is refused
// or only shows help must leave no index behind.
TEST(KordexIndexTest, BusyFileAndCommandLine) {
  struct Case {
    std::vector<std::string> args;
    bool fresh_busy_file;
    int code;
    bool busy_file_stays;
  } cases[] = {
      {{"-B"}, true, 0, true},     // -B neither tests, creates nor deletes it
      {{}, true, 238, true},       // another run is active
      {{}, false, 0, false},       // a stale busy file is replaced and removed at the end
      {{"-?"}, true, 255, true},   // help: the busy file is not looked at
      {{"-C"}, true, 254, true},   // -C without a file name
      {{"-X"}, false, 255, true},  // even a stale one stays
  };
  for (const Case& c : cases) {
    Installation inst({"kordex"});
    inst.Write("TABULON.CFG", "MAXAREAFILE AREAS.BBS\r\n");
    inst.Write("AREAS.BBS", "% none\r\n");
    inst.Write("TABULON.BSY", "");
    // One minute old counts as fresh, seven hours as stale.
    SetTime(inst, "TABULON.BSY", c.fresh_busy_file ? time(nullptr) - 60 : time(nullptr) - 7 * 3600);
    // A fresh busy file stands for a live run: it holds the file locked.
    std::optional<LockHolder> live_run;
    // The lock lasts until the end of this loop pass. live_run is declared after inst and so is
    // destroyed first, releasing the lock before the installation goes.
    if (c.fresh_busy_file) live_run.emplace(inst.dir() / "TABULON.BSY");
    RunResult r = inst.Run("kordex", c.args);
    std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.exit_code, c.code) << what;
    EXPECT_EQ(inst.Exists("TABULON.BSY"), c.busy_file_stays) << what;
    EXPECT_EQ(inst.Exists("TBNANNO.IDX"), c.code == 0) << what;
  }
}

TEST(KordexIndexTest, ConfigurationConditionsAndSemaphores) {
  Installation inst({"kordex"});
  // WRONG.BBS is never written, so exit code 0 stands for the ELSEIF branch, which has no
  // condition here, having been taken although the run has -D. KORDEX.LOG is named only under IF
  // KTXCTL, so its existence shows that this condition held.
  inst.Write("TABULON.CFG",
             "IF DUPECHECK\r\n"
             "  MAXAREAFILE WRONG.BBS\r\n"
             "ELSEIF\r\n"
             "  MAXAREAFILE AREAS.BBS\r\n"
             "ENDIF\r\n"
             "IF KTXCTL LOGFILE KORDEX.LOG\r\n"
             "ENDIF\r\n"
             "SEMAPHORE BBS.SEM BOTH 2\r\n"
             "INCLUDE MORE.CFG\r\n");
  // END alone inside a Tabulon block ends the file: the LOGFILE after it is never read.
  inst.Write("MORE.CFG", "FILELIST X\r\n  WHATEVER\r\nEND\r\nLOGFILE OTHER.LOG\r\n");
  inst.Write("AREAS.BBS", "% none\r\n");
  RunResult r = inst.Run("kordex", {"-D"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(inst.Exists("KORDEX.LOG"));
  // The semaphore this run created is gone at its end.
  EXPECT_FALSE(inst.Exists("BBS.SEM"));
  EXPECT_NE(inst.Read("KORDEX.LOG").find("End (Exitcode 0)"), std::string::npos);
  EXPECT_FALSE(inst.Exists("OTHER.LOG"));

  // With -B a CHECK semaphore that exists does not make Kordex wait.
  inst.Write("MORE.CFG", "SEMAPHORE HELD.SEM CHECK\r\n");
  inst.Write("HELD.SEM", "");
  r = inst.Run("kordex", {"-B"}, {}, 20);
  EXPECT_EQ(r.exit_code, 0);
  // Unlike BBS.SEM above, this semaphore was not created by the run, so it must be left in place.
  EXPECT_TRUE(inst.Exists("HELD.SEM"));

  // An unknown semaphore mode and, below, the number 256 are both configuration errors that end
  // the run with 240.
  inst.Write("MORE.CFG", "SEMAPHORE X.SEM WAIT\r\n");
  r = inst.Run("kordex", {});
  EXPECT_EQ(r.exit_code, 240);
  inst.Write("MORE.CFG", "SEMAPHORE X.SEM CHECK 256\r\n");
  r = inst.Run("kordex", {});
  EXPECT_EQ(r.exit_code, 240);
}

}  // namespace
