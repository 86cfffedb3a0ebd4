#include "services/file_operations.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_windows.h"
#include "console/status_windows.h"
#include "foundation/dates.h"
#include "foundation/dos_files.h"
#include "foundation/line_breaks.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "platform/atomic_replace.h"
#include "platform/dos_errors.h"
#include "platform/host_named_files.h"
#include "platform/host_replace.h"
#include "platform/stamps.h"

namespace {

constexpr std::array<const char*, 2> kCopyCaptions = {"Copying: ", "Moving: "};
constexpr uint16_t kCopyBlock = 32767;
constexpr uint16_t kAppendBlock = 16383;
constexpr int kIdentBufferSize = 1023;

// Plain files, their stamps taken as `stamp_flag` asks (kCreationDateFlag: the creation stamp).
uint16_t PlainFileAttributes(uint16_t stamp_flag) {
  return static_cast<uint16_t>(kAttrReadOnly | kAttrArchive | stamp_flag);
}

// True when the name is that of a directory (DirectoryExists also takes a file).
bool NamesDirectory(const ResolvedPath& name) {
  FileSearchRec search;
  const bool found = StartFileSearch(search, name, kAttrDirectory | kAttrHidden) == 0 &&
                     (search.attr & kAttrDirectory) != 0;
  EndFileSearch(search);
  return found;
}

// The copy window: opened at column 21, row 12, 41 x 4, and registered as a status slot so
// its progress bar can be drawn; closed when the copy ends.
class CopyWindow {
 public:
  CopyWindow(bool shown, bool move, std::string_view source) : shown_(shown) {
    if (!shown_) return;
    number_ = OpenWindow(WindowRect{21, 12, 41, 4}, kFrameShadow, 3);
    if (number_ >= 0 && number_ < kStatusSlotCount) {
      StatusSlots()[number_].window_number = number_;
      StartProgressBar("", std::string(kCopyCaptions[move ? 1 : 0]) + ExtractFileName(source),
                       number_);
    }
  }
  ~CopyWindow() {
    if (!shown_) return;
    if (number_ >= 0 && number_ < kStatusSlotCount) StatusSlots()[number_].window_number = -1;
    CloseCurrentWindow();
  }
  void Advance(uint32_t bytes, uint32_t total) {
    if (!shown_) return;
    done_ += bytes / 2;
    if (number_ >= 0 && number_ < kStatusSlotCount) UpdateProgressBar(done_, total, number_);
  }

 private:
  bool shown_;
  int number_ = -1;
  uint32_t done_ = 0;
};

}  // namespace

std::string ExtractDir(std::string_view path) {
  std::string dir, name, ext;
  SplitFileName(path, dir, name, ext);
  return dir;
}

std::string ExtractFileName(std::string_view path) {
  std::string dir, name, ext;
  SplitFileName(path, dir, name, ext);
  return name + ext;
}

std::string ChangeExtension(std::string_view path, std::string_view extension) {
  std::string dir, name, ext;
  SplitFileName(path, dir, name, ext);
  return dir + name + std::string(extension);
}

uint32_t FindFileStamp(std::string_view name, uint16_t stamp_flag) {
  FileSearchRec search;
  uint32_t stamp = 0;
  if (StartFileSearch(search, name, PlainFileAttributes(stamp_flag)) == 0) stamp = search.stamp;
  EndFileSearch(search);
  return stamp;
}

void DeleteMatchingFiles(std::string_view mask, uint16_t stamp_flag) {
  const std::string dir = ExtractDir(mask);
  // The names are gathered first: deleting while the search runs must not skip any.
  std::vector<std::string> names;
  FileSearchRec search;
  int rc = StartFileSearch(search, mask, PlainFileAttributes(stamp_flag));
  while (rc == 0) {
    if ((search.attr & kAttrDirectory) == 0) names.push_back(search.name);
    rc = ContinueFileSearch(search);
  }
  EndFileSearch(search);
  for (const std::string& name : names) DeleteFileForce(dir + name);
}

bool TouchFile(std::string_view name, uint16_t stamp_flag) {
  DosFile file;
  if (OpenExistingFile(file, name, kModeReadWrite) < 0) return false;
  const bool stamped = SetOpenFileStamp(file, GetPackedNow(), stamp_flag) == 0;
  const bool closed = CloseFileChecked(file) == 0;
  return stamped && closed;
}

int CreatePath(std::string_view path, bool fatal) {
  const std::string dir = ExtractDir(path);
  if (!dir.empty() && !DirectoryExists(dir)) LogLine('&', "Create path " + dir);
  int result = MakeDirPath(path);
  if (result < 0) result = -result;
  if (result != 0) {
    if (fatal) HaltRun(ExitCode::kCannotCreatePath);
    LogLine('!', "Can't create path, skiped");
  }
  return result;
}

int CopyOrMoveFile(std::string_view source, std::string_view target, bool progress, bool move,
                   bool replace_target) {
  return CopyOrMoveFile(ResolveDosPath(source), ResolveDosPath(target), progress, move,
                        replace_target);
}

// Each name is resolved once, by the caller; every step below reads the files anew.
int CopyOrMoveFile(const ResolvedPath& source, const ResolvedPath& target, bool progress,
                   bool move, bool replace_target) {
  DosFile in;
  if (OpenExistingFile(in, source, kModeRead) < 0) return kCopySourceNotOpened;
  // One file under two names: copying it onto itself would destroy it.
  if (HostIsSameFile(source, target)) return kCopySameFile;
  const uint32_t size = GetOpenFileSize(in);
  uint32_t stamp = 0;
  GetOpenFileStamp(in, stamp);
  if (!replace_target && FileExists(target)) return kCopyTargetExists;

  if (NamesDirectory(target)) return kCopyTargetNotCreated;
  // Within one file system a move is one rename: the file is in one place or the other,
  // whatever stops the run. Across file systems (or where that fails otherwise) it is copied.
  if (move) {
    const int renamed = HostMoveFile(source, target, replace_target);
    if (renamed == 0) return kCopyDone;
    if (!replace_target && renamed == -kDosAccessDenied) return kCopyTargetExists;
  }
  AtomicReplace out;
  if (out.Open(target.text) < 0) return kCopyTargetNotCreated;
  std::vector<char> buffer(kCopyBlock);
  uint32_t written = 0;
  bool failed = false;
  {
    CopyWindow window(progress, move, source.text);
    for (;;) {
      const int got = ReadFileBlock(in, buffer.data(), kCopyBlock);
      if (got < 0) {
        failed = true;
        break;
      }
      if (got == 0) break;
      window.Advance(static_cast<uint32_t>(got), size);
      if (out.Write(buffer.data(), static_cast<std::size_t>(got)) < 0) {
        failed = true;
        break;
      }
      written += static_cast<uint32_t>(got);
      window.Advance(static_cast<uint32_t>(got), size);
    }
  }
  // A failure leaves the target and the source as they were: `out` removes its temporary file.
  if (failed || written != size) return kCopySizesDiffer;
  if (out.SetModified(HostTimeOfStamp(stamp)) < 0) return kCopySizesDiffer;
  const int committed = replace_target ? out.Commit() : out.CommitNew();
  if (committed < 0)
    return !replace_target && committed == -kDosAccessDenied ? kCopyTargetExists
                                                             : kCopySizesDiffer;
  CloseFileChecked(in);
  if (move) DeleteFileForce(source);
  return kCopyDone;
}

int AppendFileContents(DosFile& output, std::string_view name) {
  if (name.empty()) return 0;
  DosFile in;
  if (OpenExistingFile(in, name, kModeRead) < 0) return 0;
  std::vector<char> buffer(kAppendBlock);
  CrLfLineEnds ends;
  std::string lines;
  for (;;) {
    const int got = ReadFileBlock(in, buffer.data(), kAppendBlock);
    lines.clear();
    if (got > 0)
      ends.Convert(std::string_view(buffer.data(), static_cast<std::size_t>(got)), lines);
    else
      ends.Finish(lines);
    // The block grows by its line ends: it may be longer than one block of the file routines.
    if (const int put = WriteFileText(output, lines); put < 0) return put;
    if (got <= 0) return 0;
  }
}

const ArchiverRec* DetectArchiver(const ArchiverList& archivers, std::string_view name,
                                  uint32_t& stamp) {
  DosFile file;
  if (OpenExistingFile(file, name, kModeRead) < 0) return nullptr;
  GetOpenFileStamp(file, stamp);
  const int64_t size = GetOpenFileSize(file);
  std::vector<unsigned char> buffer(kIdentBufferSize);
  for (const ArchiverRec& rec : archivers) {
    const std::string& ident = rec.ident_bytes;
    if (ident.empty()) continue;
    int64_t position;
    if (rec.ident_offset < 0) {
      position = size + rec.ident_offset;
      if (position <= 0) continue;
    } else {
      position = rec.ident_offset;
      if (position >= size) continue;
    }
    const auto n = static_cast<uint16_t>(ident.size());
    if (SeekFileFrom(file, static_cast<int32_t>(position), kSeekFromStart) < 0) continue;
    std::fill(buffer.begin(), buffer.end(), 0);
    if (ReadFileBlock(file, buffer.data(), n) != n) continue;
    bool same = true;
    for (uint16_t i = 0; i < n && same; ++i)
      same = (buffer[i] & 0xDF) == (static_cast<unsigned char>(ident[i]) & 0xDF);
    if (same) return &rec;
  }
  return nullptr;
}

const ArchiverRec* FindArchiver(const ArchiverList& archivers, std::string_view name) {
  for (const ArchiverRec& rec : archivers)
    if (rec.name == name) return &rec;
  return nullptr;
}
