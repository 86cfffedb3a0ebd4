// A temporary area for the reader and writer tests: a download directory and its records.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_output.h"
#include "filebase/area_list_reader.h"
#include "filebase/area_list_services.h"
#include "filebase/area_list_state.h"
#include "filebase/run_context.h"
#include "foundation/area_records.h"
#include "foundation/dates.h"
#include "foundation/desc_store.h"
#include "foundation/file_base_state.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "support/fresh_context.h"
#include "test_util.h"

// Every area starts from a fresh context (a table's rows build one each), its log in
// CapturedLog().
class TestArea {
 public:
  TestArea() {
    FreshContext();
    TestSettings().start_unix_time = CurrentUnixTime();
    dl_ = dir_.path() / "DL";
    std::filesystem::create_directories(dl_);
    division_ = NewDivisionRec(areas_);
    area_ = NewAreaRec(areas_);
    area_->tag = "TEST";
    area_->download_dir = dl_.string() + "\\";
    division_->areas = area_;
    areas_.default_division = division_;
    areas_.current_division = division_;
    areas_.current_area = area_;
    run_.state.files_bbs_path = area_->download_dir + "FILES.BBS";
  }

  AreaRec& area() { return *area_; }
  const std::filesystem::path& dl() const { return dl_; }
  std::string DownloadDir() const { return area_->download_dir; }
  // The area file's records: the area in its division, as the reader leaves them.
  AreaFileState& areas() { return areas_; }
  // The place the area's units are handed: this area in its division.
  AreaContext where() const { return {area_, division_}; }
  // The context of a run at work in this area, with the test's settings, the fixture's
  // configuration output and the program's routines of `calls`.
  RunContext Context() {
    RunContext ctx(TestSettings(), config_output_, areas_);
    ctx.where = where();
    ctx.calls = calls;
    ctx.state.files_bbs_path = run_.state.files_bbs_path;
    return ctx;
  }
  // What the run calls in the program (a test puts its recorders in); none at first.
  ProgramCalls calls;

  // A file of `size` bytes in the download directory, dated `days_ago` days before now.
  void File(const std::string& name, std::size_t size, int days_ago = 10) {
    WriteFileBytes(dl_ / name, std::string(size, 'x'));
    auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * days_ago);
    std::filesystem::last_write_time(dl_ / name, when);
  }
  void List(const std::string& bytes) { WriteFileBytes(dl_ / "FILES.BBS", bytes); }

  // Reads the area in the area's run (run()); opens the description store file as the main
  // run does.
  void Read() {
    DeleteAndCreateFile(DescStoreFile(), "!TBN!.!!!", kModeReadWrite);
    run_.where = where();
    run_.calls = calls;
    ReadAreaList(run_);
  }
  // The run the area was read in, with what the reader counted.
  RunContext& run() { return run_; }
  // What the configuration built for the area's run (its lists, OK files, dupe work file).
  ConfigOutput& config_output() { return config_output_; }
  // The area's lists the read filled.
  AreaListState& lists() { return run_.area_lists; }

  static std::string TextOf(const FileEntryRec& e) { return StoreRead(e.store_offset, e.length); }

  // "name size" per file entry, "(attach)" per comment run, "[attach]" per line kept as it
  // stands, in the given order.
  static std::string Names(const std::vector<FileEntryRec*>& entries) {
    std::string out;
    for (const FileEntryRec* e : entries) {
      if (!out.empty()) out += ' ';
      if (e->verbatim)
        out += "[" + e->file_name + "]";
      else
        out += e->is_comment ? "(" + e->file_name + ")" : e->file_name + ":" + std::to_string(e->size);
    }
    return out;
  }
  std::vector<FileEntryRec*> FileOrder() const {
    std::vector<FileEntryRec*> out;
    for (auto& e : run_.area_lists.entries) out.push_back(e.get());
    return out;
  }

 private:
  TempDir dir_;
  std::filesystem::path dl_;
  DivisionRec* division_ = nullptr;
  AreaRec* area_ = nullptr;
  AreaFileState areas_;
  ConfigOutput config_output_;
  RunContext run_{TestSettings(), config_output_, areas_};
};
