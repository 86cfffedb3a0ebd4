// File services over the file routines: path texts, stamps, deleting by mask, touching,
// creating output paths, copying and moving with a progress window, appending one file to
// another, and recognising an archive's archiver by its identification bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/setting_records.h"
#include "platform/dos_path.h"

struct DosFile;

// The directory part of a path, through its last '\', '/' or ':'.
std::string ExtractDir(std::string_view path);
// The name and extension of a path.
std::string ExtractFileName(std::string_view path);
// Directory + name + the new extension (given with its dot).
std::string ChangeExtension(std::string_view path, std::string_view extension);

// `stamp_flag` below: 0, or kCreationDateFlag where the files' creation stamps stand for their
// dates (USEFCREATIONDATE).
// The packed stamp of the first plain file the name (wildcards allowed) finds; 0 when none.
uint32_t FindFileStamp(std::string_view name, uint16_t stamp_flag);
// Deletes every plain file the mask finds.
void DeleteMatchingFiles(std::string_view mask, uint16_t stamp_flag);
// Sets the file's stamp to now; false when it cannot be opened for writing or the stamp set.
bool TouchFile(std::string_view name, uint16_t stamp_flag);
// Creates the directories of a file's path, logging "Create path " when the directory is new.
// Returns 0 or the (positive) error number; a failure ends the run with 55 when `fatal`,
// else it is logged.
int CreatePath(std::string_view path, bool fatal);

// Results of CopyOrMoveFile.
enum CopyResult : int {
  kCopyDone = 0,
  kCopySourceNotOpened = 1,
  kCopySizesDiffer = 2,       // the copy could not be written whole (disk full, a limit)
  kCopyTargetNotCreated = 3,
  kCopySameFile = 4,          // source and target are one file: nothing was touched
  kCopyTargetExists = 5,      // the target exists and was not to be replaced: left whole
};

// Copies (or moves) the source to the target. A move within one file system is one rename.
// Otherwise the copy is written under a temporary name in the target's directory, gets the
// source's stamp, is flushed and renamed over the target; a move deletes the source only after
// that. A failure removes only the temporary file, so the
// source and an existing target stay whole. With `progress` a window shows the copy.
int CopyOrMoveFile(std::string_view source, std::string_view target, bool progress, bool move,
                   bool replace_target = true);
// The same for names the caller resolved once (ResolveDosPath) and works on further.
int CopyOrMoveFile(const ResolvedPath& source, const ResolvedPath& target, bool progress,
                   bool move, bool replace_target = true);

// Appends the whole file to the open output, every line break written as CR LF (a header or
// footer file saved with LF alone gives a list of CR LF lines all the same); an empty name or a
// file that cannot be opened adds nothing. 0, or minus the DOS error code of a write to the
// output that failed (a short write counts as a full disk); the rest of the file is then not
// appended.
int AppendFileContents(DosFile& output, std::string_view name);

// The first archiver of the list whose identification bytes stand at their offset in the file
// (compared with bit 5 cleared on both sides), or nullptr. `stamp` receives the file's stamp
// when the file opens.
const ArchiverRec* DetectArchiver(const ArchiverList& archivers, std::string_view name,
                                  uint32_t& stamp);
// The archiver of that name (upper case) in the list, or nullptr.
const ArchiverRec* FindArchiver(const ArchiverList& archivers, std::string_view name);
