/*
 * Runs the writing of OK files from the area's totals to the closed files and compares the bytes
 * on the disk. The first test gives four OK files different modes, passwords and filters, writes
 * the lines of one area, then those of an area without files, and closes them. The second closes
 * an OK file whose final name is taken by a directory and expects the failure to be logged and
 * remembered.
 */
#include "filebase/ok_file_output.h"

#include <gtest/gtest.h>

#include "config/ok_files.h"
#include "filebase/area_lookups.h"
#include "filebase/area_output_common.h"
#include "filebase/area_test_util.h"
#include "filebase/files_bbs_rewrite.h"
#include "foundation/text_search.h"
#include "services/file_operations.h"
#include "support/fresh_context.h"

namespace {

namespace fs = std::filesystem;

SelectionItemRec Item(uint8_t type, const std::string& value, const std::string& parameter) {
  SelectionItemRec item;
  item.type = type;
  item.value = value;
  item.parameter = parameter;
  return item;
}

TEST(OkFileOutput, EachModeWithPasswordsHeaderOnceFootersAndFinalName) {
  TestArea area;
  OkFileList& ok_files = area.config_output().ok_files;
  // A target relative to the program's directory is named from there.
  TestSettings().program_place.dir = "C:\\BBS\\";
  // Of the three files on the disk only OLD.ZIP is expected under the move target; A.ZIP and B.ZIP
  // keep the download directory.
  SelectionItemRec rule = Item(kSelectArea, "*", "OLD\\");
  rule.number = 30;
  rule.flags = kAddMovePath;
  TestSettings().move_old_file_list = {rule};
  area.File("A.ZIP", 4);
  area.File("B.ZIP", 2);
  area.File("OLD.ZIP", 3, 100);
  // The list is out of name order and names OFF.ZIP, which is not on the disk. The long OK file is
  // expected sorted, A before B before OLD, without OFF.ZIP.
  area.List("B.ZIP        Second\r\nA.ZIP        First\r\nOFF.ZIP      Offline\r\n"
            "OLD.ZIP      Old\r\n");
  area.Read();
  WriteFileBytes(fs::current_path() / "HEAD.TXT", "; head\r\n");
  WriteFileBytes(fs::current_path() / "MAGIC.TXT", "ALL ALL.TXT\r\n");
  WriteFileBytes(fs::current_path() / "FOOT.TXT", "; foot\r\n");
  // The final name already exists here, so closing has to replace the old content.
  WriteFileBytes(fs::current_path() / "LONG.OK", "an old OK file\r\n");

  const char* names[] = {"LONG.OK", "SHORT.OK", "WILD.OK", "FILTERED.OK"};
  // The number names the temporary file: LONG.OK with number 1 is written as LONG.$01, and after
  // closing none of the four may be left.
  for (int i = 0; i < 4; ++i) CreateOkFileRec(ok_files, names[i], i + 1);
  OkFileRec& long_ok = ok_files[0];
  long_ok.mode = kOkModeLong;
  long_ok.header_files = {{"HEAD.TXT", 0}};
  long_ok.magic_file = "MAGIC.TXT";
  long_ok.footer_files = {{"FOOT.TXT", 0}};
  // This password belongs to one file and ends only B.ZIP's line, while the area password of
  // SHORT.OK ends the line of the whole directory.
  long_ok.passwords = {Item(kSelectFile, "B.ZIP", "SECRET")};
  ok_files[1].mode = kOkModeShort;
  ok_files[1].passwords = {Item(kSelectArea, "TEST", "AREAPW")};
  ok_files[2].mode = kOkModeWildcard;
  ok_files[3].mode = kOkModeWildcard;
  ok_files[3].header_files = {{"HEAD.TXT", 0}};
  // The filter matches the area, which keeps its line out: FILTERED.OK ends up with its header
  // alone.
  ok_files[3].filter = {Item(kSelectArea, "TEST", "")};

  RunContext& run = area.run();
  WriteBbsTotals(run);
  WriteOkFileLines(run);
  // A later area without files on the disk: no lines, and no second header.
  run.state.area_bbs_totals.file_count = 0;
  WriteOkFileLines(run);
  CloseOkFiles(ok_files);

  const std::string dl = area.DownloadDir();
  const std::string moved = UpperCaseStr("C:\\BBS\\OLD\\" + MoveSubPath(dl));
  const std::string wanted[] = {
      "; head\r\nALL ALL.TXT\r\n"
      "@A.ZIP           " + dl + "A.ZIP\r\n"
      "@B.ZIP           " + dl + "B.ZIP  SECRET\r\n"
      "@OLD.ZIP         " + moved + "OLD.ZIP\r\n"
      "; foot\r\n",
      dl + "  AREAPW\r\n",
      dl + "*.*\r\n",
      "; head\r\n",
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadFileBytes(names[i]), wanted[i]) << names[i];
    EXPECT_FALSE(fs::exists(ChangeExtension(names[i], ".$0" + std::to_string(i + 1))));
  }
  EXPECT_EQ(fs::status("LONG.OK").permissions() & fs::perms::others_read, fs::perms::none);
  EXPECT_FALSE(OutputWriteFailed());
  ok_files.clear();
}

// The temporary file (it may hold passwords) goes with the failed rename.
TEST(OkFileOutput, AFailedRenameIsLoggedAndRemovesTheTemporaryFile) {
  TestArea area;
  OkFileList& ok_files = area.config_output().ok_files;
  fs::create_directories("TAKEN.OK");  // a directory stands where the OK file should go
  CreateOkFileRec(ok_files, "TAKEN.OK", 1);
  ok_files[0].mode = kOkModeWildcard;
  CloseOkFiles(ok_files);
  EXPECT_TRUE(fs::is_directory("TAKEN.OK"));
  EXPECT_FALSE(fs::exists("TAKEN.$01"));
  EXPECT_TRUE(LogHasPart("! Can't rename TAKEN.$01 to TAKEN.OK")) << CapturedLog().size();
  EXPECT_TRUE(OutputWriteFailed());
  ok_files.clear();
}

}  // namespace
