#include "foundation/replaced_file.h"

#include <string>

#include "platform/dos_errors.h"

int ReplacedFile::Open(std::string_view target) {
  Abort();
  int result = replace.Open(target);
  if (result < 0) return result;
  const int fd = replace.ShareHandle();
  if (fd < 0) {
    replace.Abort();
    return fd;
  }
  file.fd = fd;
  file.name = std::string(target);
  BufferFileWrites(file);
  return 0;
}

int ReplacedFile::Commit() {
  if (!replace.IsOpen()) return -kDosInvalidHandle;
  const int closed = CloseFileChecked(file);
  if (closed < 0) {
    Abort();
    return closed;
  }
  return replace.Commit();
}

void ReplacedFile::Abort() {
  file = DosFile{};
  replace.Abort();
}
