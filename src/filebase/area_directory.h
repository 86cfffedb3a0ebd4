// The directory list of an area and the checks the reader applies to names and dates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct AreaContext;
struct AreaListState;
struct DirEntryRec;
struct IdleTime;
struct ProgramCalls;
struct Settings;

// The name part is longer than 8 characters or the extension (with its dot) longer than 4.
bool IsLongFileName(std::string_view name);
// A name DOS cannot hold: empty name part, a second dot, a blank, a control byte or one of
// " * + , / : ; < = > ? [ \ ] |.
bool HasBadNameChar(std::string_view name);

// Appends to the directory list of `list` one node per file of the directory (with trailing
// '\') of the area of `where`; names longer than 8.3 or with a character DOS does not allow are
// logged and left out. Sets the count.
void ScanAreaDirectory(AreaListState& list, const Settings& cfg, const AreaContext& where,
                       const std::string& directory);
// Appends one node to the directory list of `list` (claimed 0, auto-add from AUTOADDFILES for
// the area of `where`, in the download directory when it is that area's) and returns it.
DirEntryRec* AddDirEntry(AreaListState& list, const Settings& cfg, const AreaContext& where,
                         const std::string& directory, const std::string& name, uint32_t stamp,
                         int32_t size);
// The first unclaimed node of the directory and name in the directory list of `list`; nullptr
// when there is none. `exists` tells whether any node of that directory and name is in it.
DirEntryRec* FindUnclaimedDirEntry(AreaListState& list, const std::string& directory,
                                   std::string_view name, bool& exists);

// The directory as the claim index compares it, read as the file layer reads paths: no drive
// letter, '/' for '\', no doubled separators, one trailing separator, upper case; so two
// spellings of one directory name the same files.
std::string DirIdentity(std::string_view directory);

// AUTOADDFILES selects the file in the area.
bool IsAutoAddFile(const Settings& cfg, const AreaContext& where, std::string_view file_name);
// The area matches the area mask of -I or -R.
bool IsImportArea(const Settings& cfg, const AreaContext& where);
bool HasWildcard(std::string_view name);
// The name itself when it holds no wildcard; else the next unclaimed file of the download
// directory that matches it (BBSWILDCARDFILES ALL: directory order, NEW: newest first) in the
// directory list of `list`, or the empty string when none is left. Every matching node walked
// loses its auto-add flag.
std::string ResolveWildcardName(AreaListState& list, const Settings& cfg,
                                const std::string& name);
// The file's name (without path) as it is spelled on disk, for a list line Tabulon writes for a
// file it found: programs on Linux open names as written. `name` itself when there is no file.
std::string NameAsOnDisk(const std::string& directory, const std::string& name);
// Size and packed stamp of the first file found for the path (the creation date under
// USEFCREATIONDATE); both 0 when none is found.
void GetFileSizeAndStamp(const Settings& cfg, const std::string& path, int32_t& size,
                         uint32_t& stamp);
// Logs a date in the future (naming the area of `where`) and repairs it under
// RESETBADFILEDATE: the archiver's date command through the program's `calls`, else the date
// set to now; may change the stamp. The command's semaphore waits count in the run's `idle`.
void CheckFileDate(const Settings& cfg, const ProgramCalls& calls, const AreaContext& where,
                   const std::string& directory, const std::string& name, uint32_t& stamp,
                   IdleTime& idle);
