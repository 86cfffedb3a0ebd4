// The editor's access to the disk: DOS-form paths resolved without regard to case, whole-file
// reads, replacing a file through a temporary one, directory listings with DOS masks, and the
// current directory.
//
// Paths may use '\' or '/' as separators; a leading drive letter ("C:") is dropped and the rest
// taken from the root. Every component is looked up case-blind: the exact name first, else the
// first entry in byte order whose name differs only in case; a component that does not exist
// keeps its spelling (so new files get the name as typed).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Linux path for a DOS-form path.
std::string ResolveDosPath(std::string_view dos_path);

// Reads at most `limit` bytes of a file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadFileHead(std::string_view dos_path, std::size_t limit);
// True when the path names an existing regular file.
bool RegularFileExists(std::string_view dos_path);
// Writes `bytes` to a temporary file beside the target and renames it over the target
// (keeping the old file's permission bits). The old file stays untouched on failure.
bool ReplaceFileContents(std::string_view dos_path, std::string_view bytes);

// One entry of a directory listing.
struct DiskEntry {
  std::string name;
  bool is_dir = false;
  uint32_t size = 0;
  uint32_t stamp = 0;  // packed DOS date (high word) and time (low word), local time
};
// The entries of the current directory: regular files that match the DOS mask, and
// directories other than "." (".." included). Names starting with '.' are hidden, except "..".
// In byte order of the upper-cased names.
std::vector<DiskEntry> ListCurrentDirectory(std::string_view mask, bool directories);

// DOS wildcard match, case-blind: name and extension matched apart ('*' covers the rest of
// its part, '?' one character or none at the end); "*.*" also matches a name without a dot.
bool DosMaskMatches(std::string_view mask, std::string_view name);

// The current directory in DOS form ('\' separators), e.g. "\home\sysop\fonts".
std::string CurrentDirectoryText();
// Changes the current directory; false when it cannot be entered.
bool ChangeDirectory(std::string_view dos_path);
