/*
 * Wraps the file layer for the editor, turning its result codes into plain true or false and its
 * searches into lists. A font save builds the complete image in memory and then hands it over in
 * one piece, so a size that is refused never touches the disk.
 */
#include "glyphed/glyph_disk.h"

#include "foundation/dos_files.h"
#include "platform/atomic_replace.h"
#include "platform/host_named_files.h"
#include "platform/working_dir.h"

bool RegularFileExists(std::string_view dos_path) { return HostIsRegularFile(dos_path); }

bool ReplaceFileContents(std::string_view dos_path, std::string_view bytes) {
  AtomicReplace out;
  // The chain stops at the first step that fails, so Commit runs only after all bytes were
  // written.
  return out.Open(dos_path) == 0 && out.Write(bytes) == 0 && out.Commit() == 0;
}

bool WriteFontFileSafely(std::string_view path, const FontFileHeader& header,
                         const uint8_t* cells) {
  // Checked before the cells are read; `cells` must point to at least header.size bytes.
  if (header.size > kFontDataCapacity) return false;
  std::string image = EncodeFontHeader(header);
  image.append(reinterpret_cast<const char*>(cells), header.size);
  return ReplaceFileContents(path, image);
}

std::vector<DiskEntry> ListCurrentDirectory(std::string_view mask, bool directories) {
  std::vector<DiskEntry> entries;
  FileSearchRec search;
  // For directories the mask is ignored and everything is searched; the attribute test in the loop
  // does the filtering.
  std::string pattern = directories ? std::string("*.*") : std::string(mask);
  uint16_t attr = directories ? kAttrDirectory : kAttrArchive;
  for (int r = StartFileSearch(search, pattern, attr); r == 0; r = ContinueFileSearch(search)) {
    // The read-only bit comes from the mode bits here and means nothing for a directory: a
    // directory without write permission is listed like any other.
    uint16_t dir_attr = search.attr & static_cast<uint16_t>(~kAttrReadOnly);
    if (directories ? (dir_attr != kAttrDirectory || search.name == ".")
                    : (search.attr & kAttrDirectory) != 0)
      continue;
    entries.push_back({search.name, directories, search.size, search.stamp});
  }
  EndFileSearch(search);
  return entries;
}

std::string CurrentDirectoryText() {
  std::string text = CurrentHostDirectory();
  // An empty text from the file layer stands for the root.
  if (text.empty()) return "\\";
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

bool ChangeDirectory(std::string_view dos_path) { return ChangeDosDirectory(dos_path); }
