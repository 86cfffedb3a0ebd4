#include "glyphed/glyph_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// The entry of `dir` that matches `name` without regard to case: the exact name first, then
// the first in byte order; the name itself when none matches.
std::string FindComponent(const std::string& dir, const std::string& name) {
  std::string probe = dir;
  if (!probe.empty() && probe.back() != '/') probe += '/';
  probe += name;
  struct stat st;
  if (lstat(probe.c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return name;
  std::string best;
  bool found = false;
  while (dirent* e = readdir(d)) {
    std::string_view entry = e->d_name;
    if (SameNoCase(entry, name) && (!found || entry < best)) {
      best = std::string(entry);
      found = true;
    }
  }
  closedir(d);
  return found ? best : name;
}

uint32_t PackStamp(time_t t) {
  struct tm lt {};
  localtime_r(&t, &lt);
  int year = lt.tm_year + 1900;
  if (year < 1980) return ((1u << 5) | 1u) << 16;  // 01.01.1980 00:00
  if (year > 2107) year = 2107;
  uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
  uint32_t time = static_cast<uint32_t>((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
  return (date << 16) | time;
}

// Matches one part (name or extension) of a DOS mask.
bool PartMatches(std::string_view mask, std::string_view text) {
  std::size_t i = 0;
  for (; i < mask.size(); ++i) {
    char m = mask[i];
    if (m == '*') return true;
    if (i >= text.size()) {
      if (m != '?') return false;
      continue;
    }
    if (m != '?' && UpperAscii(m) != UpperAscii(text[i])) return false;
  }
  return i >= text.size();
}

void SplitAtLastDot(std::string_view text, std::string_view& base, std::string_view& ext) {
  std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) {
    base = text;
    ext = {};
  } else {
    base = text.substr(0, dot);
    ext = text.substr(dot + 1);
  }
}

}  // namespace

std::string ResolveDosPath(std::string_view dos_path) {
  std::string text(dos_path);
  for (char& c : text)
    if (c == '\\') c = '/';
  bool absolute = false;
  if (text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
    text.erase(0, 2);
    absolute = true;
  }
  if (!text.empty() && text[0] == '/') absolute = true;
  std::string result = absolute ? "/" : "";
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t next = text.find('/', pos);
    if (next == std::string::npos) next = text.size();
    std::string part = text.substr(pos, next - pos);
    pos = next + 1;
    if (part.empty()) continue;
    std::string found = (part == "." || part == "..") ? part : FindComponent(result, part);
    if (!result.empty() && result.back() != '/') result += '/';
    result += found;
  }
  return result.empty() ? std::string(1, '.') : result;
}

std::optional<std::string> ReadFileHead(std::string_view dos_path, std::size_t limit) {
  std::string path = ResolveDosPath(dos_path);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string data(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    ssize_t n = read(fd, data.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  data.resize(got);
  return data;
}

bool RegularFileExists(std::string_view dos_path) {
  struct stat st;
  return stat(ResolveDosPath(dos_path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReplaceFileContents(std::string_view dos_path, std::string_view bytes) {
  std::string target = ResolveDosPath(dos_path);
  std::size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty()) return false;
  std::string temp = (dir == "/" ? std::string() : dir) + "/." + base + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  mode_t mode;
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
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
  if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) unlink(temp.c_str());
  return ok;
}

bool DosMaskMatches(std::string_view mask, std::string_view name) {
  std::string_view mask_base, mask_ext, base, ext;
  SplitAtLastDot(mask, mask_base, mask_ext);
  SplitAtLastDot(name, base, ext);
  if (!PartMatches(mask_base, base)) return false;
  return PartMatches(mask_ext, ext);
}

std::vector<DiskEntry> ListCurrentDirectory(std::string_view mask, bool directories) {
  std::vector<DiskEntry> entries;
  DIR* d = opendir(".");
  if (!d) return entries;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == ".") continue;
    if (name[0] == '.' && name != "..") continue;
    struct stat st;
    if (stat(name.c_str(), &st) != 0) continue;
    bool is_dir = S_ISDIR(st.st_mode);
    if (directories ? !is_dir : (!S_ISREG(st.st_mode) || !DosMaskMatches(mask, name))) continue;
    DiskEntry entry;
    entry.name = name;
    entry.is_dir = is_dir;
    entry.size = st.st_size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(st.st_size);
    entry.stamp = PackStamp(st.st_mtime);
    entries.push_back(std::move(entry));
  }
  closedir(d);
  std::sort(entries.begin(), entries.end(), [](const DiskEntry& a, const DiskEntry& b) {
    std::string ua = UpperText(a.name), ub = UpperText(b.name);
    return ua != ub ? ua < ub : a.name < b.name;
  });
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
  return chdir(ResolveDosPath(dos_path).c_str()) == 0;
}
