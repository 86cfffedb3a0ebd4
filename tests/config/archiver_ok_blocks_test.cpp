// ARCHIVER and OKFILE blocks read through the configuration reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_test_util.h"
#include "config/ok_files.h"
#include "support/fresh_context.h"
#include "test_util.h"

namespace {

// Empties the captured log before making the fresh settings, so the exact log comparison in
// DroppedTemplatesAreLoggedAndSecondIdentKeepsTheOffset sees nothing left by an earlier test.
Settings Reset() {
  CapturedLog().clear();
  return FreshSettings();
}

// Feeds each line as the second line of an ARCHIVER block. Blanks around the comma of IDENT are
// accepted, blanks among the hex digits are not. An odd digit at the end makes a byte of its own:
// ABC gives AB and 0C. EXTRACT without a %F is no error; the line returns 0 and the command is
// dropped.
TEST(ArchiverBlocks, LinesAndTheirResults) {
  TempDir dir;
  struct Case {
    const char* line;
    int code;
    int32_t offset;
    // Filled from a C string literal, so a row whose pattern holds a zero byte would be cut there
    // and needs a string built with its length.
    std::string bytes;
    const char* extract;  // expected EXTRACT command
  } cases[] = {
      {"EXTRACT XTR -o %a %f", 0, 0, "", "XTR -o %a %f"},
      {"EXTRACT XTR -o %A", 0, 0, "", ""},
      {"IDENT 504B0304", 0, 0, "\x50\x4B\x03\x04", ""},
      {"IDENT 2 , 1F8B", 0, 2, "\x1F\x8B", ""},
      {"IDENT 0,50 4B", 240, 0, "", ""},
      {"IDENT 0,ABC", 0, 0, "\xAB\x0C", ""},
      {"IDENT -2,ffff", 0, -2, "\xFF\xFF", ""},
      {"IDENT X,50", 240, 0, "", ""},
      {"IDENT 0,5G", 240, 0, "", ""},
      {"VIEW anything at all", 0, 0, "", ""},
      {"UNPACK x", 240, 0, "", ""},
  };
  for (const Case& c : cases) {
    Settings cfg = Reset();
    const int code = Feed({"ARCHIVER zip", c.line}, cfg);
    EXPECT_EQ(code, c.code) << c.line;
    // A rejected line is judged by its code alone; the record is only looked at after an accepted
    // one.
    if (code != 0) continue;
    ASSERT_EQ(cfg.archiver_list.size(), 1u);
    const ArchiverRec& rec = cfg.archiver_list[0];
    EXPECT_EQ(rec.name, "ZIP");
    EXPECT_EQ(rec.ident_offset, c.offset) << c.line;
    EXPECT_EQ(rec.ident_bytes, c.bytes) << c.line;
    EXPECT_EQ(rec.extract_command, c.extract) << c.line;
  }
}

TEST(ArchiverBlocks, DroppedTemplatesAreLoggedAndSecondIdentKeepsTheOffset) {
  Settings cfg = Reset();
  ASSERT_EQ(Feed({"ARCHIVER ARJ", "IDENT 3,60EA", "IDENT 1F", "EXTENSION Arj",
                  "EXTRACT arj e %A", "ADD arj a %a %F", "RESDATE touch now",
                  "END ARCHIVER", "ARCHIVER LZH", "RESDATE lha %a", "END ARCHIVER"}, cfg),
            0);
  ASSERT_EQ(cfg.archiver_list.size(), 2u);
  const ArchiverRec& arj = cfg.archiver_list[0];
  // The first IDENT sets offset 3 with bytes 60 EA. The second names no offset, so it replaces the
  // bytes with 1F and leaves the 3 standing.
  EXPECT_EQ(arj.ident_offset, 3);
  EXPECT_EQ(arj.ident_bytes, "\x1F");
  EXPECT_EQ(arj.extension, "Arj");
  EXPECT_EQ(arj.extract_command, "");
  // Placeholders count in either case: %a together with %F satisfies ADD, whereas the EXTRACT line
  // above has %A but no %F and is dropped.
  EXPECT_EQ(arj.add_command, "arj a %a %F");
  EXPECT_EQ(arj.date_command, "");
  EXPECT_EQ(cfg.archiver_list[1].date_command, "lha %a");
  // The whole log is compared, so the accepted lines must log nothing and the two messages must
  // come in the order of their lines.
  EXPECT_EQ(CapturedLog(), (std::vector<std::string>{
                       ": EXTRACT of archiver ARJ ignored (needs %A and %F)",
                       ": RESDATE of archiver ARJ ignored (needs %A)"}));
}

// The last two rows show what makes a block a duplicate: files.ok after FILES.OK is refused
// because case does not count, while FILES.LST shares only the base name and is accepted.
TEST(OkFileBlocks, LinesAndTheirResults) {
  struct Case {
    std::vector<std::string> lines;
    int code;
  } cases[] = {
      {{"OKFILE FILES.OK", "MODE FOO"}, 240},
      {{"OKFILE FILES.OK", "MODE"}, 240},
      {{"OKFILE FILES.OK", "MODE WILDCARD", "MAGICFILE A B", "HIDETYPECD"}, 0},
      {{"OKFILE FILES.OK", "PASSWORD AREA X"}, 0},
      {{"OKFILE FILES.OK", "PASSWORD AREA"}, 231},
      {{"OKFILE FILES.OK", "FILTER FOO X"}, 233},
      {{"OKFILE FILES.OK", "SHOW X"}, 240},
      {{"OKFILE"}, 240},
      {{"OKFILE FILES.OK", "END OKFILE", "OKFILE files.ok"}, 240},
      {{"OKFILE FILES.OK", "END OKFILE", "OKFILE FILES.LST", "END OKFILE"}, 0},
  };
  for (const Case& c : cases) {
    // A directory per row keeps the temporary file one row leaves behind away from the next.
    TempDir dir;
    Settings cfg = Reset();
    EXPECT_EQ(Feed(c.lines, cfg), c.code) << c.lines.back();
  }
}

TEST(OkFileBlocks, RecordsAndTheirTemporaryFiles) {
  TempDir dir;
  Settings cfg = Reset();
  // An old file of the temporary name is replaced.
  WriteFileBytes(dir.path() / "FILES.$01", "stale");
  // MAGICFILE takes the first word and drops the rest. In the PASSWORD line NOT becomes a flag,
  // FREE the value and the last word the parameter, upper-cased like the file names.
  ASSERT_EQ(Feed({"OKFILE files.ok", "MODE SHORT", "MAGICFILE magic.txt more words",
                  "HEADERFILE head.txt", "FOOTERFILE foot.txt", "FILTER AREA PRIVATE",
                  "PASSWORD NOT AREA FREE secret", "END OKFILE", "OKFILE FILES.LST",
                  "MODE LONG", "END OKFILE"}, cfg),
            0);
  ASSERT_EQ(TestOutput().ok_files.size(), 2u);
  const OkFileRec& first = TestOutput().ok_files[0];
  EXPECT_EQ(first.name, "FILES.OK");
  EXPECT_EQ(first.mode, kOkModeShort);
  EXPECT_EQ(first.magic_file, "MAGIC.TXT");
  ASSERT_EQ(first.header_files.size(), 1u);
  EXPECT_EQ(first.header_files[0].text, "HEAD.TXT");
  EXPECT_EQ(first.footer_files[0].text, "FOOT.TXT");
  ASSERT_EQ(first.filter.size(), 1u);
  EXPECT_EQ(first.filter[0].value, "PRIVATE");
  ASSERT_EQ(first.passwords.size(), 1u);
  EXPECT_EQ(first.passwords[0].value, "FREE");
  EXPECT_EQ(first.passwords[0].parameter, "SECRET");
  EXPECT_NE(first.passwords[0].flags & kSelectionNot, 0);
  EXPECT_EQ(TestOutput().ok_files[1].mode, kOkModeLong);
  // Two blocks with one base name keep their temporary files apart; both are open, empty and
  // readable by owner and group only (they will hold passwords).
  for (const char* name : {"FILES.$01", "FILES.$02"}) {
    struct stat st {};
    ASSERT_EQ(stat((dir.path() / name).c_str(), &st), 0) << name;
    // For FILES.$01 a size of 0 also proves that the five bytes of the stale file are gone.
    EXPECT_EQ(st.st_size, 0) << name;
    // The mask removes the file type bits that st_mode carries beside the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
  }
  EXPECT_TRUE(first.output_file.IsOpen());
  EXPECT_TRUE(TestOutput().ok_files[1].output_file.IsOpen());
}

TEST(OkFileBlocks, TemporaryFileStaysWhenTheRunEndsWithAnError) {
  TempDir dir;
  Settings cfg = Reset();
  // Code 3 instead of the 240 of MODE FOO shows that the temporary file is opened while the OKFILE
  // line is read, before the next line is looked at.
  EXPECT_EQ(Feed({"OKFILE OUT\\FILES.OK", "MODE FOO"}, cfg), 3);  // the directory is missing
  cfg = Reset();
  std::filesystem::create_directory(dir.path() / "OUT");
  // With the directory in place the OKFILE line succeeds and makes the file, and only then does
  // the MODE line end the run.
  EXPECT_EQ(Feed({"OKFILE OUT\\FILES.OK", "MODE FOO"}, cfg), 240);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "OUT" / "FILES.$01"));
}

}  // namespace
