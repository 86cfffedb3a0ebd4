// File routines: block I/O, directory searches, stamps and path texts.
//
// Result convention: every routine that can fail returns 0 (or a byte count) on success and
// minus the DOS error code on failure. Nothing here shows a message or ends the run.
// Names are DOS-form texts (upper case, '\' separators, optional drive); the Linux file layer
// in platform/ converts them at the system call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"
#include "platform/host_open_files.h"

// File modes handed to the open routines.
constexpr uint8_t kModeRead = 0x40;
constexpr uint8_t kModeWrite = 0x41;
constexpr uint8_t kModeReadWrite = 0x42;

// Search attribute bits.
constexpr uint16_t kAttrReadOnly = 0x01;
constexpr uint16_t kAttrHidden = 0x02;
constexpr uint16_t kAttrSystem = 0x04;
constexpr uint16_t kAttrDirectory = 0x10;
constexpr uint16_t kAttrArchive = 0x20;
constexpr uint16_t kCreationDateFlag = 0x8000;

// Seek origins of SeekFileFrom.
constexpr int kSeekFromStart = -1;
constexpr int kSeekFromCurrent = 0;
constexpr int kSeekBackFromEnd = 1;

// An open file for block I/O with a record size of one byte. Closes itself when destroyed.
//
// A file whose writes are gathered (BufferFileWrites) keeps written bytes in memory and hands
// them to the system in blocks; every other routine on it (read, seek, position, size, stamps,
// flush to disk, close) writes the gathered bytes first, so callers see the same file as with
// direct writes. A write error then shows at the write that hands the block over or at the
// close, never not at all.
struct DosFile {
  int fd = -1;
  std::string name;  // the name it was opened with
  bool gather_writes = false;  // writes are gathered in `pending` (kept across reopening)
  std::string pending;         // written bytes not yet handed to the system
  int write_error = 0;         // the first failure to hand gathered bytes over (-error), or 0
  bool held = false;           // no descriptor (HoldFileWrites): writes gather until one is set
  NotedFile noted;             // its identity for the notes of its writes (reset at each close)
  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  ~DosFile();
  bool IsOpen() const { return fd >= 0; }
};

struct DirListing;     // the layer's sorted listing of one directory (platform/)
class HostDirHandle;   // an open directory (platform/)
struct HostEntryFacts;  // an entry's status read ahead (platform/)

// The state of one directory search.
struct FileSearchRec {
  uint16_t handle = 0;
  uint8_t attr = 0;        // attribute byte of the entry found
  uint32_t stamp = 0;      // packed stamp of the entry found
  uint32_t size = 0;       // size of the entry found
  std::string name;        // name and extension only
  // search state
  std::string mask;
  uint16_t search_attr = 0;
  std::string directory;   // DOS-form directory part of the mask
  std::size_t next_index = 0;
  // the listing this search walks, kept while it runs; none for a mask without wildcards
  std::shared_ptr<const DirListing> listing;
  std::string host_dir;    // host path of the directory searched
  // the directory searched, open: its entries are read relative to it
  std::shared_ptr<const HostDirHandle> dir_handle;
  // the status of each name of the listing when the directory was read ahead (none: each entry
  // is read as the search reaches it)
  std::shared_ptr<const std::vector<HostEntryFacts>> facts;
  std::size_t dot_entries = 0;  // "." and ".." reported in front of the listing (0 or 2)
};

int ResultOrError(int error_code, int value);
int32_t ResultOrErrorLong(int32_t error_code, int32_t value);

// The routines that take a name come in two forms: with a DOS-form text, resolved to its host
// path at each call, and with a ResolvedPath (ResolveDosPath), for a caller that works on one
// name several times and resolves it once. Either form reads the file anew.
int OpenExistingFile(DosFile& file, std::string_view name, uint8_t mode);
int OpenExistingFile(DosFile& file, const ResolvedPath& name, uint8_t mode);
int DeleteAndCreateFile(DosFile& file, std::string_view name, uint8_t mode);
// DeleteAndCreateFile for a file that holds secrets: it is created readable by its owner and
// group only (mode 0640).
int DeleteAndCreatePrivateFile(DosFile& file, std::string_view name, uint8_t mode);
int OpenOrCreateForAppend(DosFile& file, std::string_view name, uint8_t mode);
// Closes the file; a gathered block that cannot be written makes the result an error too.
int CloseFileChecked(DosFile& file);
// From now on the file's writes are gathered in blocks of kFileWriteBlock bytes (for files
// written in many small pieces: lists, indexes, HTML pages).
constexpr std::size_t kFileWriteBlock = 64 * 1024;
void BufferFileWrites(DosFile& file);
// Gives back the descriptor of a file whose writes are gathered, keeping what was gathered: its
// writes go on gathering, whatever their size, until the owner sets a descriptor again (fd, and
// `held` false), which the next flush or close hands them to. For a file written a little at a
// time over a long run and finished at its end, so it holds no descriptor meanwhile and its
// bytes go to the system once. The result of the close (or an earlier write failure).
int HoldFileWrites(DosFile& file);
// Hands the gathered bytes to the system. 0 / -error.
int FlushFileBuffer(DosFile& file);
// Writes the gathered bytes and then the file's data through to the disk. 0 / -error.
int FlushFileToDisk(DosFile& file);
int ReadFileBlock(DosFile& file, void* buffer, uint16_t count);
int WriteFileBlock(DosFile& file, const void* buffer, uint16_t count);
int WriteFileLine(DosFile& file, std::string_view text);
// Writes the whole text in blocks that WriteFileBlock takes (it counts in 16 bits). 0 when every
// byte is written, else minus the error; a short write (the disk or the file size limit is
// full) is -kDosDiskFull. `written`, when given, receives the bytes written.
int WriteFileText(DosFile& file, std::string_view text, std::size_t* written = nullptr);
int SeekFileFrom(DosFile& file, int64_t offset, int origin);
// Offsets, positions and sizes are 64-bit: lists and stores may be larger than 4 GiB.
// Reads up to `count` bytes at the offset without moving the file's position (gathered writes
// are handed over first). The bytes read, or -error.
int64_t ReadFileBytesAt(DosFile& file, void* buffer, std::size_t count, uint64_t offset);
int ReadFileBlockAt(DosFile& file, void* buffer, uint64_t& offset_var, uint64_t offset,
                    uint16_t count);
uint64_t GetFilePosition(DosFile& file);
uint64_t GetOpenFileSize(DosFile& file);
// The packed last-write stamp of an open file in `stamp`; 0 / -error.
int GetOpenFileStamp(DosFile& file, uint32_t& stamp);
int SetOpenFileStamp(DosFile& file, uint32_t stamp, uint16_t creation_flag);
int DeleteFileForce(std::string_view name);
int DeleteFileForce(const ResolvedPath& name);
int RenameFileOver(std::string_view old_name, std::string_view new_name);

int StartFileSearch(FileSearchRec& search, std::string_view mask, uint16_t attr);
// A search for the one entry a resolved name without wildcards names (a name with wildcards is
// searched as its text).
int StartFileSearch(FileSearchRec& search, const ResolvedPath& name, uint16_t attr);
int ContinueFileSearch(FileSearchRec& search);
void EndFileSearch(FileSearchRec& search);
// Starts reading the DOS-form directory ahead for the search that will be made in it next (its
// names and their status, platform/dir_read_ahead.h); nothing when it is missing.
void ReadDirectoryAheadOf(std::string_view dos_dir);
bool FileExists(std::string_view name);
bool FileExists(const ResolvedPath& name);
bool DirectoryExists(std::string_view path);
int MakeDirPath(std::string_view path);

void SplitFileName(std::string_view path, std::string& dir, std::string& name, std::string& ext);
// The length of the directory part SplitFileName gives (up to the last '\', '/' or ':'),
// looked at in place: no strings made.
std::size_t DirPartLength(std::string_view path);
std::string PathPrefix(std::string_view path, int n);
int TakeTokenBefore(std::string_view buffer, int limit, char c1, char c2, std::string& out);
bool HasDriveSpec(std::string_view text);
bool HasOnlyValidChars(std::string_view text, std::string_view forbidden);

// The raw command line: the program name and the arguments, split at blanks only.
void SetRawCommandLine(int argc, const char* const* argv);
int ScanCommandWord(std::string_view raw, std::size_t& pos, int& word_length);
std::string GetRawArgument(int n);
int CountRawArguments();

