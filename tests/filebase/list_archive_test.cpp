/*
 * Runs ArchiveFinishedList on a small list in a temporary folder and judges it by its return value
 * and the files left on disk. The tests share one finished list and one configured archiver, and
 * vary the command or the list's fields. The first test needs zip and unzip on the machine.
 */
#include "filebase/list_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/idle_time.h"
#include "foundation/list_records.h"
#include "foundation/settings.h"
#include "tabulon/run_end_wiring.h"
#include "test_util.h"

namespace {

ArchiverRec Zip(const std::string& add) {
  ArchiverRec zip;
  zip.name = "ZIP";
  zip.extension = "ZIP";
  zip.add_command = add;
  return zip;
}

ListRec FinishedList() {
  ListRec list;
  list.file_name = "LIST.TXT";
  list.open = true;
  list.archiver_name = "ZIP";
  // "." gives the archive the list's own name with the archiver's extension: LIST.TXT goes into
  // LIST.ZIP.
  list.archive_name = ".";
  return list;
}

TEST(ListArchive, ArchivesAndDeletesTheListWithDelete) {
  TempDir tmp;
  Settings settings;
  IdleTime idle;
  settings.archiver_list = {Zip("zip -j -q %A %F")};
  WriteFileBytes(tmp.path() / "LIST.TXT", "the list\r\n");
  ListRec list = FinishedList();
  list.delete_after_archiving = true;
  EXPECT_TRUE(ArchiveFinishedList(list, settings, RunListArchiver, idle));
  ASSERT_TRUE(std::filesystem::exists(tmp.path() / "LIST.ZIP"));
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "LIST.TXT"));
  // The pipeline's status is grep's, so 0 means the archive names the list.
  EXPECT_EQ(std::system("unzip -l LIST.ZIP | grep -q LIST.TXT"), 0);
}

TEST(ListArchive, AFailingArchiverKeepsTheListAndTheOldArchive) {
  TempDir tmp;
  Settings settings;
  IdleTime idle;
  // The false command ignores its arguments and exits nonzero, so it makes no archive.
  settings.archiver_list = {Zip("false %A %F")};
  WriteFileBytes(tmp.path() / "LIST.TXT", "the list\r\n");
  WriteFileBytes(tmp.path() / "LIST.ZIP", "old archive");
  ListRec list = FinishedList();
  // With both delete flags set, only the failure can account for the two files surviving.
  list.delete_after_archiving = true;
  list.delete_old_archive = true;
  EXPECT_TRUE(ArchiveFinishedList(list, settings, RunListArchiver, idle));  // tried, though it failed
  EXPECT_EQ(ReadFileBytes(tmp.path() / "LIST.TXT"), "the list\r\n");
  EXPECT_EQ(ReadFileBytes(tmp.path() / "LIST.ZIP"), "old archive");
}

TEST(ListArchive, NothingHappensForADynamicOrUnknownList) {
  TempDir tmp;
  Settings settings;
  IdleTime idle;
  settings.archiver_list = {Zip("zip -j -q %A %F")};
  WriteFileBytes(tmp.path() / "LIST.TXT", "the list\r\n");
  ListRec dynamic = FinishedList();
  // Its archiver is configured, so this flag alone causes the refusal.
  dynamic.dynamic = true;
  EXPECT_FALSE(ArchiveFinishedList(dynamic, settings, RunListArchiver, idle));
  ListRec unknown = FinishedList();
  // No entry in archiver_list has this name.
  unknown.archiver_name = "RAR";
  EXPECT_FALSE(ArchiveFinishedList(unknown, settings, RunListArchiver, idle));
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "LIST.ZIP"));
}

}  // namespace
