// The editor's access to the disk, through the file layer: DOS-form names (case-blind, '\' or
// '/' separators, a drive letter taken as the root), existence checks, replacing a file
// through a temporary one, the listings of the file chooser, and the current directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "template/font_file.h"

// True when the name is an existing regular file.
bool RegularFileExists(std::string_view dos_path);
// Writes `bytes` to a temporary file beside the target and renames it over the target
// (keeping the old file's permission bits), so the old file stays whole when anything fails.
bool ReplaceFileContents(std::string_view dos_path, std::string_view bytes);
// Writes a font: the header and the header's `size` cells, through ReplaceFileContents, so a
// failed write never harms an existing file. True when the whole file was written and is in place.
bool WriteFontFileSafely(std::string_view path, const FontFileHeader& header,
                         const uint8_t* cells);

// One entry of a directory listing.
struct DiskEntry {
  std::string name;
  bool is_dir = false;
  uint32_t size = 0;
  uint32_t stamp = 0;  // packed DOS date (high word) and time (low word), local time
};
// The plain files of the current directory that match the DOS mask (hidden dot-files left
// out), or (directories) the directories whose attribute is exactly 10h (the read-only bit
// aside), ".." included, "." left out. In the file layer's order.
std::vector<DiskEntry> ListCurrentDirectory(std::string_view mask, bool directories);

// The current directory in DOS form ('\' separators), e.g. "\home\sysop\fonts".
std::string CurrentDirectoryText();
// Changes the current directory; false when it cannot be entered.
bool ChangeDirectory(std::string_view dos_path);
