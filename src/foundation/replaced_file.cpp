/*
 * Couples an AtomicReplace with a buffered DosFile that writes through the replacement's
 * descriptor. Both Open forms end in Attach; Commit, its variants and Keep go through CloseWritten
 * first and reach the replacement only when the close succeeded.
 */
#include "foundation/replaced_file.h"

#include <string>
#include <utility>

#include "platform/dos_errors.h"

namespace {

// The DosFile takes the replacement's descriptor: one descriptor for the temporary file.
int Attach(ReplacedFile& out, std::string_view target) {
  const int fd = out.replace.TakeHandle();
  if (fd < 0) {
    out.replace.Abort();
    return fd;
  }
  out.file.fd = fd;
  out.file.name = std::string(target);
  // From here on written data may still sit in the buffer, which is why the result of the close
  // matters.
  BufferFileWrites(out.file);
  return 0;
}

// Closes the file; on a failure the replacement goes. 0 or minus a DOS error code.
int CloseWritten(ReplacedFile& out) {
  if (!out.replace.IsOpen()) return -kDosInvalidHandle;
  // A file the caller has already closed counts as written; only a close made here can fail.
  const int closed = out.file.IsOpen() ? CloseFileChecked(out.file) : 0;
  if (closed < 0) out.Abort();
  return closed;
}

}  // namespace

int ReplacedFile::Open(std::string_view target) {
  // A reused object drops its unfinished replacement before it starts another.
  Abort();
  const int result = replace.Open(target);
  return result < 0 ? result : Attach(*this, target);
}

int ReplacedFile::OpenAs(std::string_view target, std::string_view temp_name) {
  Abort();
  const int result = replace.OpenAs(target, temp_name);
  return result < 0 ? result : Attach(*this, temp_name);
}

int ReplacedFile::Commit() {
  const int closed = CloseWritten(*this);
  return closed < 0 ? closed : replace.Commit();
}

int ReplacedFile::CommitIfUnchanged(const HostFileVersion& expected) {
  const int closed = CloseWritten(*this);
  return closed < 0 ? closed : replace.CommitIfUnchanged(expected);
}

int ReplacedFile::CommitInOrder(AtomicReplace::CommitDone done, const HostFileVersion* expected) {
  const int closed = CloseWritten(*this);
  return closed < 0 ? closed : replace.CommitInOrder(std::move(done), expected);
}

int ReplacedFile::Keep() {
  const int closed = CloseWritten(*this);
  return closed < 0 ? closed : replace.Keep();
}

void ReplacedFile::Abort() {
  file = DosFile{};
  replace.Abort();
}
