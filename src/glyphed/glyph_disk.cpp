#include "glyphed/glyph_disk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "foundation/files.h"
#include "platform/dir_cache.h"
#include "platform/dos_path.h"
#include "platform/host_files.h"

bool RegularFileExists(std::string_view dos_path) {
  struct stat st;
  return HostStat(dos_path, st) == 0 && S_ISREG(st.st_mode);
}

bool ReplaceFileContents(std::string_view dos_path, std::string_view bytes) {
  ResolvedPath target = ResolveDosPath(dos_path);
  if (target.host.empty() || target.leaf.empty() || target.dir_missing) return false;
  std::string dest = target.host;
  std::string dir = target.host_dir.empty() ? "." : target.host_dir;
  // A symbolic link keeps pointing at the file it names: that file is the one replaced.
  struct stat link_st;
  char resolved[PATH_MAX];
  if (lstat(dest.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode) &&
      realpath(dest.c_str(), resolved) != nullptr) {
    InvalidateDirListing(dir);
    dest = resolved;
    std::size_t slash = dest.rfind('/');
    dir = slash == 0 ? std::string("/") : dest.substr(0, slash);
  }
  std::string temp = dir + (dir.back() == '/' ? "" : "/") + ".glyphed-save.XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  mode_t mode;
  struct stat st;
  if (stat(dest.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = fchmod(fd, mode) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), dest.c_str()) != 0) ok = false;
  if (!ok) unlink(temp.c_str());
  InvalidateDirListing(dir);
  return ok;
}

bool WriteFontFileSafely(std::string_view path, const FontFileHeader& header,
                         const uint8_t* cells) {
  if (header.size > kFontDataCapacity) return false;
  std::string image = EncodeFontHeader(header);
  image.append(reinterpret_cast<const char*>(cells), header.size);
  return ReplaceFileContents(path, image);
}

std::vector<DiskEntry> ListCurrentDirectory(std::string_view mask, bool directories) {
  std::vector<DiskEntry> entries;
  FileSearchRec search;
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
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return "\\";
  std::string text = buffer;
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

bool ChangeDirectory(std::string_view dos_path) {
  if (dos_path.empty()) return false;
  std::string host = HostPathOf(dos_path);
  return !host.empty() && chdir(host.c_str()) == 0;
}
