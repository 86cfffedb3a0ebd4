#include "foundation/dos_files.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <utility>

#include "foundation/short_text.h"
#include "foundation/text_search.h"
#include "platform/commit_queue.h"
#include "platform/dir_cache.h"
#include "platform/dir_read_ahead.h"
#include "platform/dir_search.h"
#include "platform/dos_errors.h"
#include "platform/dos_path.h"
#include "platform/dos_wildcard.h"
#include "platform/host_named_files.h"
#include "platform/host_open_files.h"
#include "platform/stamps.h"

// ---- DosFile ----

DosFile::DosFile(DosFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      name(std::move(other.name)),
      gather_writes(other.gather_writes),
      pending(std::move(other.pending)),
      write_error(std::exchange(other.write_error, 0)),
      held(std::exchange(other.held, false)),
      noted(std::exchange(other.noted, NotedFile{})) {
  other.pending.clear();
}

// A file dropped without a checked close still gets the bytes written to it (as direct writes
// would have); a failure there has no one left to report to.
DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) {
      FlushFileBuffer(*this);
      HostClose(fd);
    }
    fd = std::exchange(other.fd, -1);
    name = std::move(other.name);
    gather_writes = other.gather_writes;
    pending = std::move(other.pending);
    other.pending.clear();
    write_error = std::exchange(other.write_error, 0);
    held = std::exchange(other.held, false);
    noted = std::exchange(other.noted, NotedFile{});
  }
  return *this;
}

DosFile::~DosFile() {
  if (fd >= 0) {
    FlushFileBuffer(*this);
    HostClose(fd);
  }
}

void BufferFileWrites(DosFile& file) { file.gather_writes = true; }

int HoldFileWrites(DosFile& file) {
  if (file.fd < 0 || !file.gather_writes) return -kDosInvalidHandle;
  const int closed = HostClose(std::exchange(file.fd, -1));
  file.noted = NotedFile{};
  file.held = true;
  const int failed = std::exchange(file.write_error, 0);
  return failed < 0 ? failed : closed;
}

int FlushFileBuffer(DosFile& file) {
  if (file.pending.empty()) return 0;
  if (file.fd < 0) {
    file.pending.clear();
    return -kDosInvalidHandle;
  }
  std::size_t done = 0;
  int result = 0;
  while (done < file.pending.size()) {
    const int64_t n = HostWriteBlock(file.fd, file.pending.data() + done,
                                     file.pending.size() - done, &file.noted);
    if (n <= 0) {
      result = n < 0 ? static_cast<int>(n) : -kDosDiskFull;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // Bytes that could not be written are dropped; the failure is kept for the close, so a
  // caller that did not look at this result (a position or size query) still learns of it.
  file.pending.clear();
  if (result < 0 && file.write_error == 0) file.write_error = result;
  return result;
}

int FlushFileToDisk(DosFile& file) {
  const int flushed = FlushFileBuffer(file);
  const int synced = HostFlushToDisk(file.fd);
  return flushed < 0 ? flushed : synced;
}

// ---- results ----

int ResultOrError(int error_code, int value) { return error_code == 0 ? value : -error_code; }

int32_t ResultOrErrorLong(int32_t error_code, int32_t value) {
  return error_code == 0 ? value : -error_code;
}

namespace {

// The access of a file mode byte; none for a mode that names none.
std::optional<HostAccess> AccessOfMode(uint8_t mode) {
  switch (mode & 0x07) {
    case 0:
      return HostAccess::kRead;
    case 1:
      return HostAccess::kWrite;
    case 2:
      return HostAccess::kReadWrite;
    default:
      return std::nullopt;
  }
}

// Hands a new descriptor (or -error) to the file; an open file is closed first.
int Attach(DosFile& file, int fd_or_error, std::string_view name) {
  if (file.fd >= 0) {
    FlushFileBuffer(file);
    HostClose(file.fd);
  }
  file.fd = -1;
  file.noted = NotedFile{};
  file.pending.clear();
  file.write_error = 0;
  if (fd_or_error < 0) return fd_or_error;
  file.fd = fd_or_error;
  file.name = std::string(name);
  return 0;
}

}  // namespace

// ---- opening and closing ----

int OpenExistingFile(DosFile& file, std::string_view name, uint8_t mode) {
  std::optional<HostAccess> access = AccessOfMode(mode);
  if (!access) return -kDosInvalidAccessMode;
  return Attach(file, HostOpenExisting(name, *access), name);
}

int OpenExistingFile(DosFile& file, const ResolvedPath& name, uint8_t mode) {
  std::optional<HostAccess> access = AccessOfMode(mode);
  if (!access) return -kDosInvalidAccessMode;
  return Attach(file, HostOpenExisting(name, *access), name.text);
}

int DeleteAndCreateFile(DosFile& file, std::string_view name, uint8_t mode) {
  std::optional<HostAccess> access = AccessOfMode(mode);
  if (!access) return -kDosInvalidAccessMode;
  return Attach(file, HostDeleteAndCreate(name, *access), name);
}

int DeleteAndCreatePrivateFile(DosFile& file, std::string_view name, uint8_t mode) {
  std::optional<HostAccess> access = AccessOfMode(mode);
  if (!access) return -kDosInvalidAccessMode;
  return Attach(file, HostDeleteAndCreate(name, *access, 0640), name);
}

// Creates the file only when it does not exist: any other failure to open (a read-only or
// foreign file, a directory) is returned, so an existing file is never replaced.
int OpenOrCreateForAppend(DosFile& file, std::string_view name, uint8_t mode) {
  int result = OpenExistingFile(file, name, mode);
  if (result == 0) return SeekFileFrom(file, 0, kSeekBackFromEnd);
  if (result != -kDosFileNotFound && result != -kDosPathNotFound) return result;
  return DeleteAndCreateFile(file, name, mode);
}

int CloseFileChecked(DosFile& file) {
  if (file.fd < 0) return -kDosInvalidHandle;
  FlushFileBuffer(file);
  const int closed = HostClose(std::exchange(file.fd, -1));
  file.noted = NotedFile{};
  const int failed = std::exchange(file.write_error, 0);
  return failed < 0 ? failed : closed;
}

// ---- block I/O ----

int ReadFileBlock(DosFile& file, void* buffer, uint16_t count) {
  if (const int flushed = FlushFileBuffer(file); flushed < 0) return flushed;
  return static_cast<int>(HostReadBlock(file.fd, buffer, count));
}

int WriteFileBlock(DosFile& file, const void* buffer, uint16_t count) {
  if (!file.gather_writes)
    return static_cast<int>(HostWriteBlock(file.fd, buffer, count, &file.noted));
  if (file.fd < 0 && !file.held) return -kDosInvalidHandle;
  file.pending.append(static_cast<const char*>(buffer), count);
  if (file.fd >= 0 && file.pending.size() >= kFileWriteBlock) {
    if (const int flushed = FlushFileBuffer(file); flushed < 0) return flushed;
  }
  return count;
}

int WriteFileLine(DosFile& file, std::string_view text) {
  std::string line = CutText(text, 253);
  line += "\r\n";
  return WriteFileBlock(file, line.data(), static_cast<uint16_t>(line.size()));
}

int WriteFileText(DosFile& file, std::string_view text, std::size_t* written) {
  constexpr std::size_t kPiece = 32767;
  std::size_t done = 0;
  int rc = 0;
  while (done < text.size()) {
    const auto n = static_cast<uint16_t>(std::min(text.size() - done, kPiece));
    const int put = WriteFileBlock(file, text.data() + done, n);
    if (put > 0) done += static_cast<std::size_t>(put);
    if (put != n) {
      rc = put < 0 ? put : -kDosDiskFull;
      break;
    }
  }
  if (written != nullptr) *written = done;
  return rc;
}

int SeekFileFrom(DosFile& file, int64_t offset, int origin) {
  if (const int flushed = FlushFileBuffer(file); flushed < 0) return flushed;
  int64_t result;
  switch (origin) {
    case kSeekFromStart:
      result = HostSeek(file.fd, offset, SeekFrom::kStart);
      break;
    case kSeekFromCurrent:
      result = HostSeek(file.fd, offset, SeekFrom::kCurrent);
      break;
    case kSeekBackFromEnd:
      result = HostSeek(file.fd, -static_cast<int64_t>(offset), SeekFrom::kEnd);
      break;
    default:
      return file.fd < 0 ? -kDosInvalidHandle : -kDosInvalidFunction;
  }
  return result < 0 ? static_cast<int>(result) : 0;
}

int64_t ReadFileBytesAt(DosFile& file, void* buffer, std::size_t count, uint64_t offset) {
  if (const int flushed = FlushFileBuffer(file); flushed < 0) return flushed;
  return HostReadBlockAt(file.fd, buffer, count, static_cast<int64_t>(offset));
}

int ReadFileBlockAt(DosFile& file, void* buffer, uint64_t& offset_var, uint64_t offset,
                    uint16_t count) {
  offset_var = offset;
  if (const int flushed = FlushFileBuffer(file); flushed < 0) return flushed;
  int64_t moved = HostSeek(file.fd, static_cast<int64_t>(offset), SeekFrom::kStart);
  if (moved < 0) return static_cast<int>(moved);
  return ReadFileBlock(file, buffer, count);
}

// Gathered bytes are written at the position where the file stands: position and size count
// them without handing them over.
uint64_t GetFilePosition(DosFile& file) {
  int64_t pos = HostSeek(file.fd, 0, SeekFrom::kCurrent);
  return pos < 0 ? 0 : static_cast<uint64_t>(pos) + file.pending.size();
}

uint64_t GetOpenFileSize(DosFile& file) {
  int64_t size = HostOpenFileSize(file.fd);
  if (size < 0) return 0;
  if (file.pending.empty()) return static_cast<uint64_t>(size);
  const uint64_t end = GetFilePosition(file);
  return end > static_cast<uint64_t>(size) ? end : static_cast<uint64_t>(size);
}

// ---- stamps ----

int GetOpenFileStamp(DosFile& file, uint32_t& stamp) {
  if (const int flushed = FlushFileBuffer(file); flushed < 0) return flushed;
  int64_t modified = 0;
  int result = HostOpenFileModified(file.fd, modified);
  if (result < 0) return result;
  stamp = PackHostTime(static_cast<std::time_t>(modified));
  return 0;
}

// Sets the last-write stamp. A creation stamp cannot be set on Linux: the flag changes nothing.
int SetOpenFileStamp(DosFile& file, uint32_t stamp, uint16_t creation_flag) {
  if (const int flushed = FlushFileBuffer(file); flushed < 0) return flushed;
  return HostSetOpenFileModified(file.fd, HostTimeOfStamp(stamp));
}

// ---- deleting and renaming ----

// Linux keeps no read-only, hidden or system bits that would stop an erase: nothing to clear.
int DeleteFileForce(std::string_view name) { return HostDelete(name); }
int DeleteFileForce(const ResolvedPath& name) { return HostDelete(name); }

// One rename(2) replaces the target: a failing rename leaves the old target in place.
int RenameFileOver(std::string_view old_name, std::string_view new_name) {
  return HostRename(old_name, new_name);
}

// ---- directory searches ----

namespace {

// The entry `name` of the directory searched; `ahead` its facts when they were read ahead.
bool FillFromEntry(FileSearchRec& search, const std::string& host_dir, const std::string& name,
                   const HostEntryFacts* ahead = nullptr) {
  HostEntryInfo info;
  const bool creation = (search.search_attr & kCreationDateFlag) != 0;
  bool read = false;
  if (ahead != nullptr) {
    read = ahead->found;
    if (read) info = InfoFromFacts(*ahead, name, creation);
  } else if (search.dir_handle && search.dir_handle->IsOpen()) {
    read = ReadHostEntry(*search.dir_handle, name, creation, info);
  } else {
    read = ReadHostEntry(host_dir, name, creation, info);
  }
  if (!read) return false;
  if (!SearchTakesEntry(info.attr, search.search_attr)) return false;
  search.attr = info.attr;
  search.stamp = info.stamp;
  search.size = info.size;
  search.name = CutText(name);
  return true;
}

int NextEntry(FileSearchRec& search) {
  if (!search.listing) return -kDosNoMoreFiles;
  const DirListing& listing = *search.listing;
  // "." and ".." are directories: a search that takes none passes them by unread.
  if ((search.search_attr & kAttrDirectory) == 0)
    search.next_index = std::max(search.next_index, search.dot_entries);
  while (search.next_index < search.dot_entries + listing.Size()) {
    std::size_t i = search.next_index++;
    static const std::string kDots[2] = {".", ".."};
    const std::string name(i < search.dot_entries ? std::string_view(kDots[i])
                                                  : listing.NameAt(i - search.dot_entries));
    const HostEntryFacts* ahead =
        search.facts && i >= search.dot_entries ? &(*search.facts)[i - search.dot_entries] : nullptr;
    if (MatchDosWildcard(search.mask, name) &&
        FillFromEntry(search, search.host_dir, name, ahead)) {
      return 0;
    }
  }
  return -kDosNoMoreFiles;
}

// The search state of a new search for `mask`; its name and extension.
std::string BeginSearch(FileSearchRec& search, std::string_view mask, uint16_t attr) {
  EndFileSearch(search);
  std::string dir, name, ext;
  SplitFileName(mask, dir, name, ext);
  search.mask = name + ext;
  search.search_attr = attr;
  search.directory = dir;
  search.next_index = 0;
  search.dot_entries = 0;
  return dir;
}

// The one entry a name without wildcards names. A name resolved just now is taken as the
// resolution found it; one resolved earlier is read anew (an entry made since under the
// resolved spelling is found, a directory made since counts).
int SearchOneEntry(FileSearchRec& search, const ResolvedPath& p, bool just_resolved) {
  if (just_resolved) {
    if (p.dir_missing) return -kDosPathNotFound;
    if (!p.exists) return -kDosNoMoreFiles;
  } else if (p.dir_missing && !HostDirHandle(p.host_dir).IsOpen()) {
    return -kDosPathNotFound;
  }
  search.host_dir = p.host_dir;
  return FillFromEntry(search, p.host_dir, p.leaf) ? 0 : -kDosNoMoreFiles;
}

}  // namespace

int StartFileSearch(FileSearchRec& search, std::string_view mask, uint16_t attr) {
  const std::string dir = BeginSearch(search, mask, attr);
  if (search.mask.empty()) return -kDosNoMoreFiles;
  if (!HasDosWildcards(search.mask)) return SearchOneEntry(search, ResolveDosPath(mask), true);
  ResolvedPath d = ResolveDosPath(dir.empty() ? std::string_view(".") : std::string_view(dir));
  // A search sees the files whose replacement is pending. The directory's status as the
  // resolution just saw it serves the listing's check, unless completing those commits changed
  // the directory since.
  const struct stat* seen = d.status_known ? &d.status : nullptr;
  if (CompleteCommitsIn(d.host, seen)) seen = nullptr;
  if (!d.exists) return -kDosPathNotFound;
  int listing_error = 0;
  search.listing = GetSearchListing(d.host, listing_error, seen);
  if (!search.listing) return -listing_error;
  search.host_dir = d.host;
  search.facts = EntryFactsReadAhead(*search.listing);
  if (!search.facts) search.dir_handle = std::make_shared<const HostDirHandle>(d.host);
  search.dot_entries = search.listing->root ? 0 : 2;
  search.handle = 1;
  return NextEntry(search);
}

int StartFileSearch(FileSearchRec& search, const ResolvedPath& name, uint16_t attr) {
  BeginSearch(search, name.text, attr);
  if (search.mask.empty()) return -kDosNoMoreFiles;
  if (HasDosWildcards(search.mask)) return StartFileSearch(search, std::string_view(name.text), attr);
  return SearchOneEntry(search, name, false);
}

int ContinueFileSearch(FileSearchRec& search) { return NextEntry(search); }

void EndFileSearch(FileSearchRec& search) {
  search.listing.reset();
  search.dir_handle.reset();
  search.facts.reset();
  search.handle = 0;
}

void ReadDirectoryAheadOf(std::string_view dos_dir) {
  std::string dir, name, ext;
  SplitFileName(std::string(dos_dir) + "*.*", dir, name, ext);
  const ResolvedPath d = ResolveDosPath(dir.empty() ? std::string_view(".") : std::string_view(dir));
  if (d.exists) ReadDirectoryAhead(d.host);
}

bool FileExists(std::string_view name) {
  FileSearchRec search;
  bool found = StartFileSearch(search, name, kAttrReadOnly | kAttrArchive) == 0;
  EndFileSearch(search);
  return found;
}

bool FileExists(const ResolvedPath& name) {
  FileSearchRec search;
  bool found = StartFileSearch(search, name, kAttrReadOnly | kAttrArchive) == 0;
  EndFileSearch(search);
  return found;
}

// True for an existing directory, and also for an ordinary file of that name. A root ("\",
// "C:\" or "C:") always exists. Dot-directories count, though searches treat them as hidden.
bool DirectoryExists(std::string_view path) {
  if (path.empty()) return false;
  std::string_view p = path;
  if (p.back() == '\\' || p.back() == '/') p.remove_suffix(1);
  if (p.empty() || (p.size() == 2 && p[1] == ':')) return true;
  FileSearchRec search;
  bool found = StartFileSearch(search, p, kAttrDirectory | kAttrHidden) == 0;
  EndFileSearch(search);
  return found;
}

// Creates every missing directory of the directory part of `path`. Separators may be '\' or
// '/'; a separator at the very start (the root) or after a drive colon is not counted.
int MakeDirPath(std::string_view path) {
  std::string dir, name, ext;
  SplitFileName(path, dir, name, ext);
  int skip = (!dir.empty() && (dir[0] == '\\' || dir[0] == '/')) ? 1 : 0;
  for (int n = 1;; ++n) {
    std::string prefix = PathPrefix(dir, n + skip);
    if (prefix.empty()) return 0;
    if (!DirectoryExists(prefix)) {
      int result = HostMakeDir(prefix);
      if (result < 0) return result;
    }
  }
}

// ---- path texts ----

std::size_t DirPartLength(std::string_view path) {
  // The bytes that end a directory part, looked up by value.
  static constexpr std::array<bool, 256> kEndsDir = [] {
    std::array<bool, 256> ends{};
    ends['\\'] = ends['/'] = ends[':'] = true;
    return ends;
  }();
  std::size_t end = path.size();
  while (end > 0 && !kEndsDir[static_cast<unsigned char>(path[end - 1])]) --end;
  return end;
}

void SplitFileName(std::string_view path, std::string& dir, std::string& name, std::string& ext) {
  const std::size_t dir_end = DirPartLength(path);
  // The name ends at the last dot behind the directory part.
  std::size_t name_end = path.size();
  while (name_end > dir_end && path[name_end - 1] != '.') --name_end;
  name_end = name_end > dir_end ? name_end - 1 : path.size();
  // Assigned, not made anew: a caller's strings keep their room from one call to the next.
  dir.assign(path.substr(0, dir_end));
  name.assign(path.substr(dir_end, name_end - dir_end));
  ext.assign(path.substr(name_end));
}

// The text before the n-th counted separator ('\' or '/'); one that follows a ':' is not
// counted. Empty when the path has fewer.
std::string PathPrefix(std::string_view path, int n) {
  int counted = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '\\' && path[i] != '/') continue;
    if (i > 0 && path[i - 1] == ':') continue;
    if (++counted == n) return std::string(path.substr(0, i));
  }
  return std::string();
}

int TakeTokenBefore(std::string_view buffer, int limit, char c1, char c2, std::string& out) {
  out.clear();
  const char delimiters[2] = {c1, c2};
  for (int k = 0; k < 2; ++k) {
    if (k == 1 && c2 == 0) break;
    std::size_t at = buffer.find(delimiters[k]);
    if (at == std::string_view::npos || static_cast<long>(at) + 1 > limit) continue;
    out = UpperCaseStr(CutText(buffer.substr(0, at)));
    return static_cast<int>(at) + 1;
  }
  return 0;
}

bool HasDriveSpec(std::string_view text) {
  std::string before;
  if (TakeTokenBefore(text, 2, ':', 0, before) != 2) return false;
  return before[0] >= 'A' && before[0] <= 'Z';
}

bool HasOnlyValidChars(std::string_view text, std::string_view forbidden) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) <= 0x20) return false;
    if (forbidden.find(c) != std::string_view::npos) return false;
  }
  return true;
}

// ---- raw command line ----

namespace {

std::string& RawLine() {
  static std::string raw(3, '\0');
  return raw;
}

}  // namespace

// The program name, a NUL, the arguments joined by blanks, a NUL and a second NUL.
void SetRawCommandLine(int argc, const char* const* argv) {
  std::string raw = argc > 0 && argv[0] ? argv[0] : "";
  raw.push_back('\0');
  for (int i = 1; i < argc; ++i) {
    if (i > 1) raw.push_back(' ');
    raw += argv[i] ? argv[i] : "";
  }
  raw.push_back('\0');
  raw.push_back('\0');
  RawLine() = std::move(raw);
}

int ScanCommandWord(std::string_view raw, std::size_t& pos, int& word_length) {
  auto at = [&](std::size_t i) { return i < raw.size() ? raw[i] : '\0'; };
  while (at(pos) == ' ') ++pos;
  std::size_t end = pos;
  while (at(end) != ' ' && at(end) != '\0') ++end;
  word_length = static_cast<int>(end - pos);
  std::size_t next = end < raw.size() ? end + 1 : end;  // past the terminator
  while (at(next) == ' ') ++next;
  return static_cast<int>(next - pos);
}

namespace {

// Walks the words of the raw command line; stops at word n (returning it) or at the end.
// Word 0 is the program name up to its NUL, blanks and all: a program directory may hold
// blanks on Linux. The arguments are split at blanks only.
int WalkRawWords(int n, std::string* word) {
  const std::string& raw = RawLine();
  std::size_t offset = raw.find('\0');
  if (offset == std::string::npos) return 0;
  if (n == 0 && word) {
    *word = raw.substr(0, offset);
    return 0;
  }
  ++offset;
  int counter = 1;
  while (offset < raw.size() && raw[offset] != '\0') {
    int length = 0;
    int distance = ScanCommandWord(raw, offset, length);
    if (length == 0) break;
    if (counter == n && word) {
      *word = raw.substr(offset, length);
      return counter;
    }
    offset += distance;
    ++counter;
  }
  return counter;
}

}  // namespace

std::string GetRawArgument(int n) {
  std::string word;
  WalkRawWords(n, &word);
  return word;
}

int CountRawArguments() {
  int words = WalkRawWords(-1, nullptr);
  return words > 0 ? words - 1 : 0;
}
