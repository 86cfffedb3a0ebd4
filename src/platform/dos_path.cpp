#include "platform/dos_path.h"

#include <sys/stat.h>

#include "platform/dir_cache.h"

DosPathParts ParseDosPath(std::string_view text) {
  DosPathParts parts;
  if (text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
    text.remove_prefix(2);
    parts.absolute = true;
  }
  if (!text.empty() && (text[0] == '\\' || text[0] == '/')) parts.absolute = true;
  std::string current;
  for (char c : text) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) parts.components.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) parts.components.push_back(std::move(current));
  return parts;
}

namespace {

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool Exists(const std::string& host) {
  struct stat st {};
  return stat(host.c_str(), &st) == 0;
}

}  // namespace

ResolvedPath ResolveDosPath(std::string_view text) {
  DosPathParts parts = ParseDosPath(text);
  ResolvedPath out;
  std::string base = parts.absolute ? "/" : "";
  if (parts.components.empty()) {
    out.host = parts.absolute ? "/" : (text.empty() ? "" : ".");
    out.exists = !out.host.empty() && Exists(out.host);
    out.host_dir = out.host;
    return out;
  }
  // The exact spelling first: one stat for the whole path.
  std::string exact = base;
  for (const std::string& c : parts.components) exact = Join(exact, c);
  if (Exists(exact)) {
    out.host = exact;
    out.exists = true;
    std::string dir = base;
    for (std::size_t i = 0; i + 1 < parts.components.size(); ++i) dir = Join(dir, parts.components[i]);
    out.host_dir = dir;
    out.leaf = parts.components.back();
    return out;
  }
  // Walk from the root (or the current directory) down, one level at a time.
  std::string current = base;
  bool current_ok = true;  // `current` is an existing directory
  for (std::size_t i = 0; i < parts.components.size(); ++i) {
    const std::string& c = parts.components[i];
    bool last = i + 1 == parts.components.size();
    std::string found = c;
    struct stat st {};
    bool found_exists = false;
    if (current_ok) {
      found_exists = stat(Join(current, c).c_str(), &st) == 0;
      if (!found_exists && c != "." && c != "..") {
        auto listing = GetDirListing(current.empty() ? "." : current);
        const DirEntryName* e = listing ? FindEntryNoCase(*listing, c) : nullptr;
        if (e) {
          found = e->name;
          found_exists = stat(Join(current, found).c_str(), &st) == 0;
        }
      }
    }
    if (last) {
      out.host_dir = current;
      out.leaf = found;
      out.dir_missing = !current_ok;
      out.exists = found_exists;
    }
    current = Join(current, found);
    current_ok = current_ok && found_exists && S_ISDIR(st.st_mode);
  }
  out.host = current;
  return out;
}

std::string HostPathOf(std::string_view text) { return ResolveDosPath(text).host; }
