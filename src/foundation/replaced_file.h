// A file written through the block routines (a DosFile) that replaces an older one only when it
// is complete: it is written under a temporary name beside the target (AtomicReplace) and
// renamed over the target by Commit. Until then, and for good after a failure or a kill, the
// old file stays as it was. Used by writers that hand a DosFile to the template engine.
//
//   ReplacedFile out;
//   if (out.Open("C:\\FILES\\FILES.HTM") < 0) ...;
//   WriteFileLine(out.file, ...); ...
//   if (out.Commit() < 0) ...;          // the old file stays; the temporary one is gone
#pragma once

#include <string_view>

#include "foundation/dos_files.h"
#include "platform/atomic_replace.h"

struct ReplacedFile {
  AtomicReplace replace;
  DosFile file;  // the temporary file, open for writing while the replacement is open

  // Creates the temporary file beside the target. 0 or minus a DOS error code.
  int Open(std::string_view target);
  // Closes the file, flushes it to the disk and renames it over the target. 0 or minus a DOS
  // error code; on a failure the temporary file is removed and the target is as it was.
  int Commit();
  // Removes the temporary file; the target stays as it was.
  void Abort();
  bool IsOpen() const { return replace.IsOpen(); }
};
