#include "interchange/list_entry_edit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/settings.h"
#include "foundation/xattr_test_util.h"
#include "services/log_file.h"
#include "test_util.h"

namespace {

const std::string kList =
    "-- comment A.ZIP\r\n"
    "A.ZIP  first\r\n"
    "        more of A\r\n"
    "B.ZIP  second\r\n"
    "C.ZIP  third\r\n"
    "  more of C\r\n";

struct FindCase {
  const char* name;
  std::string list;
  const char* file;
  const char* found;
  std::string entry;  // the entry's bytes (empty: length 0)
};

TEST(ListEntryEdit, FindsEntriesWithTheirContinuationLines) {
  ListEdits edits;  // the batch of the test
  const std::string header = "Our files\x16\x05\r\nC.ZIP in header\x16\x05\r\n";
  const FindCase cases[] = {
      {"first entry", kList, "A.ZIP", "A.ZIP", "A.ZIP  first\r\n        more of A\r\n"},
      {"middle", kList, "B.ZIP", "B.ZIP", "B.ZIP  second\r\n"},
      {"last, lower-case word", kList, "c.zip", "C.ZIP", "C.ZIP  third\r\n  more of C\r\n"},
      {"header skipped", header + "C.ZIP  real\r\n", "C.ZIP", "C.ZIP", "C.ZIP  real\r\n"},
      {"with directory", "SUB\\D.ZIP  in sub\r\n", "D.ZIP", "SUB\\D.ZIP", "SUB\\D.ZIP  in sub\r\n"},
      {"LF and CR ends", "A.ZIP x\n more\rB.ZIP y\r", "B.ZIP", "B.ZIP", "B.ZIP y\r"},
      {"no entry, file on disk", kList, "ONDISK.ZIP", "ONDISK.ZIP", ""},
      {"neither", kList, "NONE.ZIP", "", ""},
  };
  for (const FindCase& c : cases) {
    TempDir dir;
    WriteFileBytes(dir.path() / "FILES.BBS", c.list);
    WriteFileBytes(dir.path() / "ONDISK.ZIP", "x");
    uint32_t start = 0, length = 0;
    std::string entry_text = "left";
    const std::string found = FindListEntry(edits, "FILES.BBS", c.file, start, length, &entry_text);
    DropListEdits(edits);
    EXPECT_EQ(found, c.found) << c.name;
    EXPECT_EQ(length, c.entry.size()) << c.name;
    if (!c.entry.empty()) {
      EXPECT_EQ(c.list.substr(start, length), c.entry) << c.name;
      EXPECT_EQ(entry_text, c.entry) << c.name;
    } else {
      EXPECT_EQ(entry_text, "left") << c.name;  // no entry: nothing copied
    }
  }
}

TEST(ListEntryEdit, CutWritesOnceAndKeepsBackupOnlyWhenAsked) {
  ListEdits edits;  // the batch of the test
  TempDir dir;
  WriteFileBytes(dir.path() / "FILES.BBS", kList);
  uint32_t start = 0, length = 0;
  FindListEntry(edits, "FILES.BBS", "A.ZIP", start, length);
  ASSERT_TRUE(CutFileRange(edits, "FILES.BBS", start, length, true));
  EXPECT_EQ(CutBackupName(edits), "FILES.###");
  // Nothing reaches the list before the flush; a second cut works on the changed text.
  EXPECT_EQ(ReadFileBytes(dir.path() / "FILES.BBS"), kList);
  FindListEntry(edits, "FILES.BBS", "C.ZIP", start, length);
  ASSERT_TRUE(CutFileRange(edits, "FILES.BBS", start, length, true));
  EXPECT_EQ(FlushListEdits(edits), 0);
  EXPECT_EQ(ReadFileBytes(dir.path() / "FILES.BBS"), "-- comment A.ZIP\r\nB.ZIP  second\r\n");
  EXPECT_EQ(ReadFileBytes(dir.path() / "FILES.###"), kList);
  // A cut of length 0 changes nothing; a missing list is nothing to do.
  EXPECT_TRUE(CutFileRange(edits, "FILES.BBS", 0, 0, false));
  EXPECT_TRUE(CutFileRange(edits, "NONE.BBS", 0, 5, false));
  EXPECT_EQ(FlushListEdits(edits), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NONE.BBS"));
}

TEST(ListEntryEdit, AppendPutsLineBreaksWhereMissing) {
  ListEdits edits;  // the batch of the test
  TempDir dir;
  WriteFileBytes(dir.path() / "FILES.BBS", "A.ZIP  no final break");
  AppendToList(edits, "FILES.BBS", "B.ZIP  new");
  AppendToList(edits, "NEW.BBS", "C.ZIP\r\n");
  EXPECT_EQ(FlushListEdits(edits), 0);
  EXPECT_EQ(ReadFileBytes(dir.path() / "FILES.BBS"), "A.ZIP  no final break\r\nB.ZIP  new\r\n");
  EXPECT_EQ(ReadFileBytes(dir.path() / "NEW.BBS"), "C.ZIP\r\n");
}

TEST(ListEntryEdit, MoveReplacesAnOlderEntryAndFileOfTheName) {
  ListEdits edits;  // the batch of the test
  TempDir dir;
  WriteFileBytes(dir.path() / "SRC/FILES.BBS", "A.ZIP    123 01-02-99  new text\r\n more\r\nB.ZIP  b\r\n");
  WriteFileBytes(dir.path() / "SRC/A.ZIP", "new");
  WriteFileBytes(dir.path() / "DST/FILES.BBS", "A.ZIP  old text\r\nZ.ZIP  z\r\n");
  WriteFileBytes(dir.path() / "DST/A.ZIP", "old");
  uint32_t start = 0, length = 0;
  std::string entry_text;
  ASSERT_EQ(FindListEntry(edits, "SRC\\FILES.BBS", "SRC\\A.ZIP", start, length, &entry_text), "A.ZIP");
  // The size and date are dropped: the kept part starts behind them.
  const uint32_t desc_col = static_cast<uint32_t>(std::string("A.ZIP    123 01-02-99  ").size());
  EXPECT_EQ(MoveFileWithEntry(edits, "SRC\\A.ZIP", "DST\\A.ZIP", "DST\\FILES.BBS", "SRC\\FILES.BBS", start,
                              length, entry_text, desc_col, false),
            0);
  EXPECT_EQ(FlushListEdits(edits), 0);
  EXPECT_EQ(ReadFileBytes(dir.path() / "SRC/FILES.BBS"), "B.ZIP  b\r\n");
  EXPECT_EQ(ReadFileBytes(dir.path() / "DST/FILES.BBS"),
            "Z.ZIP  z\r\nA.ZIP        new text\r\n more\r\n");
  EXPECT_EQ(ReadFileBytes(dir.path() / "DST/A.ZIP"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "SRC/A.ZIP"));
}

TEST(ListEntryEdit, MoveOfAMissingFileMovesOnlyItsEntry) {
  ListEdits edits;  // the batch of the test
  TempDir dir;
  WriteFileBytes(dir.path() / "SRC/FILES.BBS", "GONE.ZIP     text\r\n");
  std::filesystem::create_directories(dir.path() / "DST");
  uint32_t start = 0, length = 0;
  std::string entry_text;
  ASSERT_EQ(FindListEntry(edits, "SRC\\FILES.BBS", "SRC\\GONE.ZIP", start, length, &entry_text),
            "GONE.ZIP");
  EXPECT_EQ(MoveFileWithEntry(edits, "SRC\\GONE.ZIP", "DST\\GONE.ZIP", "DST\\FILES.BBS", "SRC\\FILES.BBS",
                              start, length, entry_text, 13, false),
            0);
  EXPECT_EQ(FlushListEdits(edits), 0);
  EXPECT_EQ(ReadFileBytes(dir.path() / "SRC/FILES.BBS"), "");
  EXPECT_EQ(ReadFileBytes(dir.path() / "DST/FILES.BBS"), "GONE.ZIP     text\r\n");
}

// After cuts and appends, every entry is found where a fresh scan of the written list finds it.
TEST(ListEntryEdit, EntriesAreFoundAfterCutsAndAppends) {
  ListEdits edits;  // the batch of the test
  TempDir dir;
  std::string list = "Header\x16\x05\r\n";
  for (int i = 0; i < 50; ++i) list += "F" + std::to_string(i) + ".ZIP  text " + std::to_string(i) + "\r\n  more\r\n";
  WriteFileBytes(dir.path() / "FILES.BBS", list);
  uint32_t start = 0, length = 0;
  for (const char* name : {"F3.ZIP", "F0.ZIP", "F49.ZIP", "F20.ZIP"}) {
    ASSERT_FALSE(FindListEntry(edits, "FILES.BBS", name, start, length).empty()) << name;
    ASSERT_TRUE(CutFileRange(edits, "FILES.BBS", start, length, false));
  }
  AppendToList(edits, "FILES.BBS", "NEW.ZIP  appended\r\n continued\r\n");
  AppendToList(edits, "FILES.BBS", "F3.ZIP  back again");
  std::vector<std::pair<uint32_t, uint32_t>> held;
  const std::vector<std::string> names = {"F1.ZIP", "F21.ZIP", "F48.ZIP", "NEW.ZIP", "F3.ZIP", "F0.ZIP"};
  for (const std::string& name : names) {
    FindListEntry(edits, "FILES.BBS", name, start, length);
    held.emplace_back(start, length);
  }
  EXPECT_EQ(FlushListEdits(edits), 0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    FindListEntry(edits, "FILES.BBS", names[i], start, length);
    EXPECT_EQ(held[i], std::make_pair(start, length)) << names[i];
  }
  EXPECT_EQ(held.back().second, 0u);  // F0.ZIP is gone
  DropListEdits(edits);
}

// A batch of finds, cuts (of whole entries and of other ranges) and appends, against the same
// edits done on a plain copy of the text one by one: the same offsets and the same list.
TEST(ListEntryEdit, BatchEditsEqualEditsOneByOne) {
  ListEdits edits;  // the batch of the test
  TempDir dir;
  std::string model = "Head\x16\x05\r\n-- comment\r\n";
  for (int i = 0; i < 60; ++i)
    model += "F" + std::to_string(i) + ".ZIP  text\r\n" + (i % 3 == 0 ? "  more\r\n" : "");
  model += "LAST.ZIP  no final break";
  WriteFileBytes(dir.path() / "FILES.BBS", model);
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) { seed = seed * 1103515245u + 12345u; return (seed >> 8) % n; };
  for (int step = 0; step < 200; ++step) {
    const uint32_t what = next(10);
    if (what < 6) {
      const std::string name = next(12) == 0 ? "LAST.ZIP" : "F" + std::to_string(next(70)) + ".ZIP";
      uint32_t start = 0, length = 0;
      std::string entry_text;
      FindListEntry(edits, "FILES.BBS", name, start, length, &entry_text);
      if (length == 0) continue;
      ASSERT_EQ(model.substr(start, length), entry_text) << step << " " << name;
      ASSERT_EQ(model.compare(start, name.size(), name), 0) << step << " " << name;
      ASSERT_TRUE(CutFileRange(edits, "FILES.BBS", start, length, false));
      model.erase(start, length);
    } else if (what < 9) {
      const std::string text = "F" + std::to_string(next(70)) + ".ZIP  again" + (what == 8 ? "" : "\r\n");
      AppendToList(edits, "FILES.BBS", text);
      if (!model.empty() && model.back() != '\n' && model.back() != '\r') model += "\r\n";
      model += text;
      if (model.back() != '\n') model += "\r\n";
    } else if (model.size() > 40) {
      // A range that is no entry: the bytes of a comment line.
      const std::size_t at = model.find("-- comment");
      if (at == std::string::npos) continue;
      ASSERT_TRUE(CutFileRange(edits, "FILES.BBS", static_cast<uint32_t>(at), 3, false));
      model.erase(at, 3);
    }
  }
  EXPECT_EQ(FlushListEdits(edits), 0);
  EXPECT_EQ(ReadFileBytes(dir.path() / "FILES.BBS"), model);
}

// A list that cannot be written whole (the file-size limit stands for a full disk) stays as it
// was, and no temporary file is left beside it.
TEST(ListEntryEdit, FullDiskDuringACutLeavesTheListWhole) {
  ListEdits edits;  // the batch of the test
  TempDir dir;
  std::string big;
  for (int i = 0; i < 400; ++i) big += "F" + std::to_string(1000 + i) + ".ZIP  a description\r\n";
  WriteFileBytes(dir.path() / "FILES.BBS", big);
  uint32_t start = 0, length = 0;
  FindListEntry(edits, "FILES.BBS", "F1000.ZIP", start, length);
  ASSERT_TRUE(CutFileRange(edits, "FILES.BBS", start, length, false));
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  const int failed = FlushListEdits(edits);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(ReadFileBytes(dir.path() / "FILES.BBS"), big);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}


// A list that another program changes after the batch read it (the BBS appends an upload,
// another file is put in its place, a list that was missing appears) is left as that program
// left it, and the flush reports it.
TEST(ListEntryEdit, AListChangedAfterItWasReadStaysAsItIs) {
  ListEdits edits;  // the batch of the test
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    bool existed;
    void (*change)(const fs::path& list);
    std::string left;
  } cases[] = {
      {"appended to", true,
       [](const fs::path& list) {
         std::ofstream(list, std::ios::binary | std::ios::app) << "NEWUP.ZIP    Uploaded\r\n";
       },
       kList + "NEWUP.ZIP    Uploaded\r\n"},
      {"replaced", true,
       [](const fs::path& list) {
         WriteFileBytes(list.parent_path() / "OTHER", kList);
         fs::rename(list.parent_path() / "OTHER", list);
       },
       kList},
      {"made meanwhile", false,
       [](const fs::path& list) { WriteFileBytes(list, "THEIRS.ZIP   made by the BBS\r\n"); },
       "THEIRS.ZIP   made by the BBS\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path list = dir.path() / "FILES.BBS";
    if (c.existed) WriteFileBytes(list, kList);
    uint32_t start = 0, length = 0;
    FindListEntry(edits, "FILES.BBS", "B.ZIP", start, length);
    ASSERT_TRUE(CutFileRange(edits, "FILES.BBS", start, length, false)) << c.name;
    AppendToList(edits, "FILES.BBS", "D.ZIP  appended\r\n");
    c.change(list);
    Cfg().log_file_name = "LOGS\\EDIT.LOG";
    ASSERT_EQ(OpenLogFile(Cfg()), 0) << c.name;
    EXPECT_EQ(FlushListEdits(edits), 1) << c.name;
    CloseLogFile(-1);
    Cfg().log_file_name.clear();
    EXPECT_EQ(ReadFileBytes(list), c.left) << c.name;
    // The sysop reads which list was left: an error line that names it.
    const std::string log = ReadFileBytes(dir.path() / "LOGS" / "EDIT.LOG");
    EXPECT_EQ(log.rfind("! ", 0), 0u) << c.name << log;
    EXPECT_NE(log.find(" List FILES.BBS "), std::string::npos) << c.name << log;
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << c.name << ": a work file is left";
  }
}

// A moved file whose target list cannot take its entry goes back to the list that still
// holds it; a move whose target list took it stands, and its entry stays in the source list
// too until every target is written (the next run settles that).
TEST(ListEntryEdit, AFileWhoseTargetListFailsGoesBack) {
  ListEdits edits;  // the batch of the test
  TempDir dir;
  const std::string source = "A.ZIP        first\r\n more of A\r\nB.ZIP        second\r\n";
  WriteFileBytes(dir.path() / "SRC/FILES.BBS", source);
  WriteFileBytes(dir.path() / "SRC/A.ZIP", "a");
  WriteFileBytes(dir.path() / "SRC/B.ZIP", "b");
  WriteFileBytes(dir.path() / "BUSY/FILES.BBS", "Z.ZIP        z\r\n");
  std::filesystem::create_directories(dir.path() / "FREE");
  const struct {
    const char* file;
    const char* target;
  } moves[] = {{"A.ZIP", "BUSY"}, {"B.ZIP", "FREE"}};
  for (const auto& m : moves) {
    uint32_t start = 0, length = 0;
    std::string entry_text;
    ASSERT_EQ(FindListEntry(edits, "SRC\\FILES.BBS", std::string("SRC\\") + m.file, start, length,
                            &entry_text),
              m.file);
    const std::string target = m.target + std::string("\\");
    ASSERT_EQ(MoveFileWithEntry(edits, std::string("SRC\\") + m.file, target + m.file,
                                target + "FILES.BBS", "SRC\\FILES.BBS", start, length, entry_text, 13,
                                false),
              0);
  }
  // The BBS adds an upload to BUSY while the batch runs.
  std::ofstream(dir.path() / "BUSY/FILES.BBS", std::ios::binary | std::ios::app)
      << "NEWUP.ZIP    Uploaded\r\n";
  EXPECT_EQ(FlushListEdits(edits), 1);
  EXPECT_EQ(ReadFileBytes(dir.path() / "BUSY/FILES.BBS"),
            "Z.ZIP        z\r\nNEWUP.ZIP    Uploaded\r\n");
  EXPECT_EQ(ReadFileBytes(dir.path() / "SRC/A.ZIP"), "a");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "BUSY/A.ZIP"));
  EXPECT_EQ(ReadFileBytes(dir.path() / "FREE/FILES.BBS"), "B.ZIP        second\r\n");
  EXPECT_EQ(ReadFileBytes(dir.path() / "FREE/B.ZIP"), "b");
  EXPECT_EQ(ReadFileBytes(dir.path() / "SRC/FILES.BBS"), source);
}


// A temporary folder on tmpfs when there is one: since Linux 6.6 it keeps user attributes of
// any size, where ext4 keeps a value within one block.
std::unique_ptr<TempDir> TempDirForLargeAttributes() {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old != nullptr ? old : "";
  if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
  auto dir = std::make_unique<TempDir>();
  if (old != nullptr) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  return dir;
}

// A file without entry brings its .COMMENTS text, cut so the whole entry (padded name, text,
// CR LF) fits into one entry's 8191 bytes; a file without the attribute brings its name only.
TEST(ListEntryEdit, FileWithoutEntryTakesItsAttributeWithinTheRoom) {
  ListEdits edits;  // the batch of the test
  const auto temp = TempDirForLargeAttributes();
  const TempDir& dir = *temp;
  REQUIRE_USER_XATTRS(dir.path());
  std::filesystem::create_directories(dir.path() / "DST");
  WriteFileBytes(dir.path() / "SRC/FILES.BBS", "");
  WriteFileBytes(dir.path() / "SRC/BIG.ZIP", "b");
  WriteFileBytes(dir.path() / "SRC/PLAIN.ZIP", "p");
  const std::string text(9000, 'x');
  if (!SetUserAttr(dir.path() / "SRC/BIG.ZIP", ".COMMENTS", CommentsValue(text)))
    GTEST_SKIP() << "no file system here keeps a value longer than an entry";
  for (const char* name : {"BIG.ZIP", "PLAIN.ZIP"}) {
    uint32_t start = 0, length = 0;
    std::string entry_text;
    ASSERT_EQ(FindListEntry(edits, "SRC\\FILES.BBS", std::string("SRC\\") + name, start, length,
                            &entry_text),
              name);
    ASSERT_EQ(length, 0u);
    EXPECT_EQ(MoveFileWithEntry(edits, std::string("SRC\\") + name, std::string("DST\\") + name,
                                "DST\\FILES.BBS", "SRC\\FILES.BBS", start, length, entry_text, 13,
                                false),
              0);
  }
  EXPECT_EQ(FlushListEdits(edits), 0);
  const std::string big_entry = "BIG.ZIP      " + std::string(8191 - 13 - 2, 'x') + "\r\n";
  EXPECT_EQ(ReadFileBytes(dir.path() / "DST/FILES.BBS"), big_entry + "PLAIN.ZIP    \r\n");
  EXPECT_EQ(big_entry.size(), 8191u);
}

}  // namespace
