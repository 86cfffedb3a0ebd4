// The run state that the template variables and the entry writer read besides the main run's
// own (HtmlOutput, RunStartStamp and AreaBbsTotals live in FileBaseRun()).
#pragma once

#include <cstdint>

struct FileEntryRec;

struct TemplateRunState {
  const FileEntryRec* current_file_entry = nullptr;  // CurrentFileEntry
  bool ftp_index_writing = false;                    // FtpIndexWriting
  int32_t list_part_primary = -1;                    // ListPartNumbers: primary number
  int32_t list_part_secondary = 0;                   // ListPartNumbers: secondary number
};

TemplateRunState& TemplateRun();
