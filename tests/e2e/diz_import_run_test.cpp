// The FILE_ID.DIZ import run by the real tabulon with Debian's archivers: -I, -R, orphans,
// the cleaning of the imported text, archives that carry a link, and the external editor.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive_test_util.h"
#include "e2e/rewrite_test_util.h"
#include "e2e/tmux_util.h"

namespace {

namespace fs = std::filesystem;

const std::string kArchivers =
    "ARCHIVER ZIP\r\n  IDENT 0,504B0304\r\n  EXTENSION ZIP\r\n"
    "  EXTRACT unzip -o -j -C %A %F -d %P\r\n  ADD zip -j -q %A %F\r\nEND ARCHIVER\r\n"
    "ARCHIVER ARJ\r\n  IDENT 0,60EA\r\n  EXTENSION ARJ\r\n"
    "  EXTRACT arj e -y %A %P %F file_id.diz\r\n  ADD arj a -e -y %A %F\r\nEND ARCHIVER\r\n"
    "ARCHIVER 7Z\r\n  IDENT 0,377ABCAF271C\r\n  EXTENSION 7Z\r\n"
    "  EXTRACT 7z e -y -ssc- -o%P %A %F\r\n  ADD 7z a -y %A %F\r\nEND ARCHIVER\r\n"
    "ARCHIVER LZH\r\n  IDENT 2,2D6C68\r\n  EXTENSION LZH\r\n"
    "  EXTRACT lha -xfiw=%P %A file_id.diz %F\r\nEND ARCHIVER\r\n";

enum class Format { kZip, kArj, k7z, kLzh };

// Packs one member (its name as given) into FILES/<archive> of the base.
void Pack(const SmallBase& base, Format format, const std::string& archive,
          const std::string& member, const std::string& bytes) {
  const fs::path work = base.Path("PACK");
  fs::remove_all(work);
  fs::create_directories(work);
  WriteFileBytes(work / member, bytes);
  const std::string target = base.Path("FILES/" + archive).string();
  fs::create_directories(base.Path("FILES"));
  const std::string cd = "cd '" + work.string() + "' && ";
  switch (format) {
    case Format::kZip: ASSERT_TRUE(RunTool(cd + "zip -q '" + target + "' '" + member + "'")); break;
    case Format::kArj: ASSERT_TRUE(RunTool(cd + "arj a -y '" + target + "' '" + member + "'")); break;
    case Format::k7z: ASSERT_TRUE(RunTool(cd + "7z a -y '" + target + "' '" + member + "'")); break;
    case Format::kLzh: WriteFileBytes(target, MakeLzh0({{member, bytes}})); break;
  }
  fs::remove_all(work);
}

// Download counters are kept through an entry line that writes them.
void PrepareBase(const SmallBase& base, const std::string& extra_cfg) {
  base.Write("HDR.TPL", "@FORMAT(@FILENAME @DLCOUNTER@FILEDESC(31,79,0,,))");
  base.Config(kArchivers + "DLCOUNTER [00]\r\nBBSHEADER AREA * HDR.TPL\r\n" + extra_cfg);
  base.Areas(SmallBase::Area("UTIL", "FILES"));
}

TEST(DizImportRun, ImportsFromEveryFormat) {
  const struct {
    const char* what;
    Format format;
    std::string archive;
    std::string member;
  } cases[] = {
      {"zip", Format::kZip, "TOOL.ZIP", "FILE_ID.DIZ"},
      {"zip with a lower-case member", Format::kZip, "TOOL.ZIP", "file_id.diz"},
      {"arj", Format::kArj, "TOOL.ARJ", "FILE_ID.DIZ"},
      {"7z", Format::k7z, "TOOL.7Z", "FILE_ID.DIZ"},
      {"lzh", Format::kLzh, "TOOL.LZH", "FILE_ID.DIZ"},
  };
  for (const auto& c : cases) {
    SmallBase base;
    PrepareBase(base, "");
    Pack(base, c.format, c.archive, c.member, "A fine tool\r\n  for the sysop\r\n");
    base.Write("FILES/FILES.BBS", c.archive + " [05] old text\r\n");
    RunResult r = base.Run({"-I"});
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    const std::string pad(13 - c.archive.size(), ' ');
    EXPECT_EQ(base.Read("FILES/FILES.BBS"),
              c.archive + pad + "[05] A fine tool\r\n" + std::string(31, ' ') + "for the sysop\r\n")
        << c.what;
    const std::string log = base.Log();
    EXPECT_TRUE(Has(log, "$ ") && Has(log, "FILE_ID.DIZ imported")) << c.what << log;
    EXPECT_TRUE(Has(log, "\xC3\xC4" "File " + c.archive)) << c.what << log;
    EXPECT_TRUE(Has(log, "\xC0\xC4" "Area UTIL, ")) << c.what << log;
    EXPECT_FALSE(base.Exists("FILE_ID.DIZ") || base.Exists("file_id.diz")) << c.what;
    EXPECT_FALSE(base.Exists("FILE_ID.###")) << c.what;
  }
}

TEST(DizImportRun, WithoutADizTheOldTextStaysAndMinusROnlyFillsMissingOnes) {
  SmallBase base;
  PrepareBase(base, "");
  Pack(base, Format::kZip, "NODIZ.ZIP", "README.TXT", "no description inside");
  Pack(base, Format::kZip, "HAS.ZIP", "FILE_ID.DIZ", "From the archive\r\n");
  Pack(base, Format::kZip, "MISSING.ZIP", "FILE_ID.DIZ", "Filled in\r\n");
  base.Write("FILES/FILES.BBS",
             "HAS.ZIP      [02] Kept under -R\r\n"
             "MISSING.ZIP  <No Description available>\r\n"
             "NODIZ.ZIP    Old one\r\n      second\r\n");
  RunResult r = base.Run({"-R"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(base.Read("FILES/FILES.BBS"),
            "HAS.ZIP      [02] Kept under -R\r\n"
            "MISSING.ZIP  [00] Filled in\r\n"
            "NODIZ.ZIP    [00] Old one\r\n" + std::string(31, ' ') + "second\r\n");
  r = base.Run({"-I"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(Has(base.Read("FILES/FILES.BBS"), "HAS.ZIP      [02] From the archive\r\n"))
      << base.Read("FILES/FILES.BBS");
  EXPECT_TRUE(Has(base.Read("FILES/FILES.BBS"), "NODIZ.ZIP    [00] Old one\r\n"));
}

TEST(DizImportRun, OrphansGetTheirDizOrTheirName) {
  SmallBase base;
  PrepareBase(base, "AUTOADDFILES AREA * *.*\r\n");
  Pack(base, Format::kZip, "NEW.ZIP", "FILE_ID.DIZ", "Brand new\r\n");
  Pack(base, Format::kZip, "BARE.ZIP", "README.TXT", "nothing");
  base.Write("FILES/FILES.BBS", "");
  RunResult r = base.Run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(base.Read("FILES/FILES.BBS"),
            "BARE.ZIP     [00] <No Description available>\r\nNEW.ZIP      [00] Brand new\r\n");
}

TEST(DizImportRun, TheTextIsCleanedAndShaped) {
  const struct {
    const char* what;
    std::string diz;
    std::string expected;
  } cases[] = {
      {"control bytes and a forged header marker", "Bad\x16\x05\r\nline\x01two\tend\r\n",
       "Bad\r\n" + std::string(31, ' ') + "linetwo end\r\n"},
      {"LF-only, two leading empty lines, trailing 1Ah", "\r\n\r\nReal text\nsecond line\n\x1A",
       "Real text\r\n" + std::string(31, ' ') + "second line\r\n"},
  };
  for (const auto& c : cases) {
    SmallBase base;
    PrepareBase(base, "");
    Pack(base, Format::kZip, "A.ZIP", "FILE_ID.DIZ", c.diz);
    base.File("FILES/B.ZIP", "b", "2020-01-01");
    base.Write("FILES/FILES.BBS", "A.ZIP old\r\nB.ZIP        Below\r\n");
    RunResult r = base.Run({"-I"});
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    const std::string once = base.Read("FILES/FILES.BBS");
    EXPECT_EQ(once, "A.ZIP        [00] " + c.expected + "B.ZIP        [00] Below\r\n") << c.what;
    r = base.Run();
    EXPECT_EQ(base.Read("FILES/FILES.BBS"), once) << c.what << " (second run)";
  }
}

// A FILE_ID.DIZ whose first words the entry line would read as its fields (free-download flags,
// a size and a date, a download counter) is put below the entry line, with and without download
// counters (without them "[05]" is no field): FILES.BBS keeps it whole and the same run after run, the ftp index shows all of it,
// and a list never a part of it. Other first words stay on the entry line.
TEST(DizImportRun, FirstWordsThatReadAsFieldsStayInTheDescription) {
  const struct {
    const char* name;
    const char* first;  // the FILE_ID.DIZ's first line
    bool below;          // below the entry line
    bool below_counted;  // below it with download counters
  } cases[] = {
      {"SLASH.ZIP", "/bulletin board door", true, true},
      {"DATED.ZIP", "1234 01-01-90 dated door", true, true},
      {"COUNT.ZIP", "[05] counted door", false, true},
      {"THREE.ZIP", "3D door game", false, false},
      {"NUMBER.ZIP", "12 doors in one", false, false},
  };
  for (const bool counters : {false, true}) {
    SmallBase base;
    const std::string index_cfg =
        "FTPINDEXLIST AREA * INDEX.TXT\r\nFTPHEADER AREA * LINE.TPL\r\n"
        "FILELIST SHOWN.TXT ALL Shown\r\n  AREAHEADER LINE.TPL\r\nEND FILELIST\r\n";
    base.Write("LINE.TPL", "@FORMAT(@FILENAME @FILEDESC(31,79,0,,))");
    if (counters) {
      PrepareBase(base, index_cfg);
    } else {
      base.Config(kArchivers + index_cfg);
      base.Areas(SmallBase::Area("UTIL", "FILES"));
    }
    std::string list;
    for (const auto& c : cases) {
      Pack(base, Format::kZip, c.name, "FILE_ID.DIZ", std::string(c.first) + "\r\nand more\r\n");
      list += std::string(c.name) + " old\r\n";
    }
    base.Write("FILES/FILES.BBS", list);
    RunResult r = base.Run({"-I"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string once = base.Read("FILES/FILES.BBS");
    r = base.Run();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(base.Read("FILES/FILES.BBS"), once) << "counters " << counters;
    const std::string bbs = Words(once);
    const std::string index = Words(base.Read("FILES/INDEX.TXT"));
    const std::string shown = Words(base.Read("SHOWN.TXT"));
    for (const auto& c : cases) {
      const std::string whole = std::string(c.first) + " and more";
      EXPECT_TRUE(Has(bbs, whole)) << c.name << " counters " << counters << "\n" << once;
      EXPECT_TRUE(Has(index, std::string(c.name) + " " + whole))
          << c.name << " counters " << counters << "\n" << index;
      const bool below = counters ? c.below_counted : c.below;
      const std::string listed =
          std::string(c.name) + " " + (below ? "<No Description available>" : whole);
      EXPECT_TRUE(Has(shown, listed)) << c.name << " counters " << counters << "\n" << shown;
    }
  }
}

// An archive that unpacks to more than any description (5 MB of FILE_ID.DIZ from a 5 KB zip):
// the archiver is ended at the import's file limit, the import is logged as failed, the entry
// keeps its text and nothing of the 5 MB stays; the next file is imported as usual.
TEST(DizImportRun, AnArchiverPastTheFileLimitIsEndedAndTheRunGoesOn) {
  SmallBase base;
  PrepareBase(base, "");
  Pack(base, Format::kZip, "BOMB.ZIP", "FILE_ID.DIZ", std::string(5'000'000, 'B'));
  Pack(base, Format::kZip, "GOOD.ZIP", "FILE_ID.DIZ", "Fine\r\n");
  base.Write("FILES/FILES.BBS", "BOMB.ZIP     Old text\r\nGOOD.ZIP     Old text\r\n");
  RunResult r = base.Run({"-I"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(base.Read("FILES/FILES.BBS"),
            "BOMB.ZIP     [00] Old text\r\nGOOD.ZIP     [00] Fine\r\n");
  const std::string log = base.Log();
  EXPECT_TRUE(Has(log, " TBN3 FILE_ID.DIZ import failed: the archiver wrote a file past 4096 KB\r\n"
                       "# ")) << log;
  EXPECT_TRUE(Has(log, "\xC3\xC4" "File BOMB.ZIP")) << log;
  EXPECT_TRUE(Has(log, "FILE_ID.DIZ imported")) << log;
  EXPECT_FALSE(base.Exists("FILE_ID.DIZ"));
}

TEST(DizImportRun, ADizThatIsALinkIsNotRead) {
  SmallBase base;
  PrepareBase(base, "");
  base.Write("SECRET.TXT", "password=swordfish\r\n");
  const fs::path work = base.Path("PACK");
  fs::create_directories(work);
  // The link names a file beside the extracted one: followed, it would be read.
  fs::create_symlink("SECRET.TXT", work / "FILE_ID.DIZ");
  fs::create_directories(base.Path("FILES"));
  ASSERT_TRUE(RunTool("cd '" + work.string() + "' && zip -q --symlinks '" +
                      base.Path("FILES/A.ZIP").string() + "' FILE_ID.DIZ"));
  fs::remove_all(work);
  base.Write("FILES/FILES.BBS", "A.ZIP        Old text\r\n");
  RunResult r = base.Run({"-I"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(base.Read("FILES/FILES.BBS"), "A.ZIP        [00] Old text\r\n");
  EXPECT_FALSE(Has(base.Log(), "FILE_ID.DIZ imported"));
  EXPECT_TRUE(Has(base.Log(), "is not a regular file, not imported")) << base.Log();
  EXPECT_FALSE(base.Exists("FILE_ID.DIZ"));
}

TEST(DizImportRun, TheExternalEditorWritesOrGivesBackTheOldText) {
  const struct {
    const char* what;
    std::string script;
    std::string expected;
    bool inserted;
  } cases[] = {
      {"the editor writes a text", "#!/bin/sh\nprintf 'Written by the editor\\r\\n' > \"$1\"\n",
       "A.ZIP        [00] Written by the editor\r\n", true},
      {"the editor leaves the file empty", "#!/bin/sh\n: > \"$1\"\n",
       "A.ZIP        [00] Old text\r\n", false},
  };
  for (const auto& c : cases) {
    SmallBase base;
    PrepareBase(base, "EXTERNEDITOR sh EDIT.SH\r\n");
    base.Write("EDIT.SH", c.script);
    Pack(base, Format::kZip, "A.ZIP", "README.TXT", "no diz");
    base.Write("FILES/FILES.BBS", "A.ZIP        Old text\r\n");
    RunResult r = base.Run({"-I", "-E"});
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    EXPECT_EQ(base.Read("FILES/FILES.BBS"), c.expected) << c.what;
    EXPECT_EQ(Has(base.Log(), "Manually created description inserted"), c.inserted) << c.what;
  }
}

TEST(DizImportRun, HeadlessBuiltInEditorKeepsTheOldText) {
  for (const char* option : {"-M", "-E"}) {
    SmallBase base;
    PrepareBase(base, "");
    Pack(base, Format::kZip, "A.ZIP", "README.TXT", "no diz");
    base.Write("FILES/FILES.BBS", "A.ZIP        Old text\r\n");
    RunResult r = base.Run({"-I", option});
    ASSERT_EQ(r.exit_code, 0) << option << r.out << r.err;
    EXPECT_EQ(base.Read("FILES/FILES.BBS"), "A.ZIP        [00] Old text\r\n") << option;
  }
}

}  // namespace

namespace {

// Runs tabulon with the options in tmux (its own socket, 80 x 25) until the editor shows, types
// the text (when not empty), sends the key and waits for the run's end.
void AnswerTheEditorUnderTmux(const SmallBase& base, const std::string& options,
                              const std::string& typed, const std::string& key) {
  base.Write("RUN.SH", "./tabulon " + options + "\necho $? > EXIT.TXT\n");
  TmuxServer tmux("tbdiz");
  tmux.Start(base.Path("TMUX.CONF"), base.inst().dir().string(), "sh RUN.SH");
  const auto screen = [&] { return tmux.Screen(); };
  const bool shown =
      WaitUntil([&] { return screen().find("Description for") != std::string::npos; });
  bool typed_shown = true;
  if (shown && !typed.empty()) {
    tmux.Literal(typed);
    typed_shown = WaitUntil([&] { return screen().find(typed) != std::string::npos; });
  }
  if (shown && typed_shown) tmux.Keys(key);
  const bool ended = shown && typed_shown && WaitUntil([&] { return base.Exists("EXIT.TXT"); });
  const std::string last = screen();
  EXPECT_TRUE(shown) << last;
  EXPECT_TRUE(typed_shown) << last;
  EXPECT_TRUE(ended) << last;
}

// The built-in editor on a real terminal with tabulon -I -M, answered with Esc (the old text
// stays) or with a typed text and F2 (saved).
TEST(DizImportRun, BuiltInEditorUnderTmux) {
  if (!HaveTmux()) {
    if (std::getenv("CI") != nullptr) FAIL() << "tmux is missing";
    GTEST_SKIP() << "tmux is not installed";
  }
  for (bool save : {false, true}) {
    SmallBase base;
    PrepareBase(base, "");
    Pack(base, Format::kZip, "A.ZIP", "README.TXT", "no diz");
    base.Write("FILES/FILES.BBS", "A.ZIP\r\n");
    AnswerTheEditorUnderTmux(base, "-I -M", save ? "Typed by hand" : "", save ? "F2" : "Escape");
    EXPECT_EQ(base.Read("FILES/FILES.BBS"),
              save ? "A.ZIP        [00] Typed by hand\r\n" : "A.ZIP        [00] <No Description available>\r\n")
        << save;
  }
}

// "Save and add" (F3) puts the edited FILE_ID.DIZ into the archive under the spelling the
// archive holds, so it never ends up with both file_id.diz and FILE_ID.DIZ.
TEST(DizImportRun, SaveAndAddKeepsTheArchivesSpelling) {
  if (!HaveTmux()) {
    if (std::getenv("CI") != nullptr) FAIL() << "tmux is missing";
    GTEST_SKIP() << "tmux is not installed";
  }
  for (const std::string member : {"file_id.diz", "FILE_ID.DIZ"}) {
    SmallBase base;
    PrepareBase(base, "");
    Pack(base, Format::kZip, "A.ZIP", member, "Old diz\r\n");
    base.Write("FILES/FILES.BBS", "A.ZIP        old text\r\n");
    AnswerTheEditorUnderTmux(base, "-I -E", "Typed ", "F3");
    const std::string archive = base.Path("FILES/A.ZIP").string();
    EXPECT_EQ(ShellOutput("unzip -Z1 '" + archive + "'"), member + "\n") << member;
    EXPECT_TRUE(Has(ShellOutput("unzip -p '" + archive + "' '" + member + "'"), "Typed ")) << member;
    EXPECT_TRUE(Has(base.Read("FILES/FILES.BBS"), "Typed ")) << member;
    EXPECT_TRUE(Has(base.Log(), "FILE_ID.DIZ added to archive")) << member << base.Log();
    EXPECT_FALSE(base.Exists("FILE_ID.DIZ")) << member;
    EXPECT_FALSE(base.Exists("file_id.diz")) << member;
  }
}

}  // namespace
