// What the configuration reader builds beside the settings: the output lists of the FILELIST
// blocks, the OK files of the OKFILE blocks and the duplicate work file TABULON.DUP that
// DUPECHECK creates with -D. The program's main routine owns it; the reader fills it and the
// main run writes the lists and files it holds. An OK file's temporary file that was not put
// in place goes with it.
#pragma once

#include "config/ok_files.h"
#include "foundation/dos_files.h"
#include "foundation/list_records.h"

struct ConfigOutput {
  ListDefState lists;      // FILELIST blocks
  OkFileList ok_files;     // OKFILE blocks, in configuration order
  DosFile dupe_work_file;  // TABULON.DUP, open for the whole run
};
