#include "platform/dos_path.h"

#include <sys/stat.h>

#include "platform/commit_queue.h"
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

struct KnownDirectory {
  std::vector<std::string> components;  // of its DOS text, upper case
  std::string host;                     // its host path
};

KnownDirectory& Known() {
  static KnownDirectory known;
  return known;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// The number of leading components of an absolute text that name the known directory (0 when
// it does not begin with it).
std::size_t KnownPrefix(const DosPathParts& parts) {
  const KnownDirectory& known = Known();
  if (known.host.empty() || !parts.absolute ||
      parts.components.size() < known.components.size())
    return 0;
  for (std::size_t i = 0; i < known.components.size(); ++i)
    if (!SameNoCase(parts.components[i], known.components[i])) return 0;
  return known.components.size();
}

}  // namespace

void SetKnownDirectory(std::string_view dos_dir, std::string_view host_dir) {
  KnownDirectory& known = Known();
  known.host = std::string(host_dir);
  known.components.clear();
  if (known.host.empty()) return;
  for (std::string& c : ParseDosPath(dos_dir).components) {
    for (char& ch : c) ch = Upper(ch);
    known.components.push_back(std::move(c));
  }
  // The root needs no mapping; a host path is kept without its trailing separator.
  if (known.components.empty()) known.host.clear();
  while (known.host.size() > 1 && known.host.back() == '/') known.host.pop_back();
}

std::string DosFormOfHostPath(std::string_view host) {
  std::string text(host);
  for (char& c : text) c = c == '/' ? '\\' : Upper(c);
  return text;
}

namespace {

ResolvedPath ResolveNow(std::string_view text) {
  DosPathParts parts = ParseDosPath(text);
  ResolvedPath out;
  out.text = std::string(text);
  std::string base = parts.absolute ? "/" : "";
  if (const std::size_t known = KnownPrefix(parts); known > 0) {
    base = Known().host;
    parts.components.erase(parts.components.begin(),
                           parts.components.begin() + static_cast<std::ptrdiff_t>(known));
    if (parts.components.empty()) {
      out.host = base;
      out.exists = Exists(base);
      out.host_dir = base;
      return out;
    }
  }
  if (parts.components.empty()) {
    out.host = parts.absolute ? "/" : (text.empty() ? "" : ".");
    out.exists = !out.host.empty() && Exists(out.host);
    out.host_dir = out.host;
    return out;
  }
  // The exact spelling first: one stat for the whole path.
  std::string exact = base;
  for (const std::string& c : parts.components) exact = Join(exact, c);
  // Looked at without following a link, so that a caller about to replace a plain file has
  // its kind and permission bits without a second look; a link is followed to tell whether
  // the path names an existing entry.
  struct stat seen {};
  if (lstat(exact.c_str(), &seen) == 0 && (!S_ISLNK(seen.st_mode) || Exists(exact))) {
    out.host = exact;
    out.exists = true;
    out.plain_file = S_ISREG(seen.st_mode);
    out.file_mode = static_cast<unsigned>(seen.st_mode & 07777);
    out.status_known = !S_ISLNK(seen.st_mode);
    out.status = seen;
    std::string dir = base;
    for (std::size_t i = 0; i + 1 < parts.components.size(); ++i) dir = Join(dir, parts.components[i]);
    out.host_dir = dir;
    out.leaf = parts.components.back();
    return out;
  }
  // Walk from the root (or the current directory) down, one level at a time. When the directory
  // exists as spelled, the walk would take that spelling at each level: it starts at the last
  // component, whose exact spelling is known to be missing.
  std::string current = base;
  bool current_ok = true;  // `current` is an existing directory
  std::size_t first = 0;
  // The status of the directory the walk starts in, when it was just looked at: its listing is
  // checked against that look, not a second one.
  struct stat start_dir {};
  bool start_seen = false;
  if (parts.components.size() >= 2) {
    std::string dir = base;
    for (std::size_t i = 0; i + 1 < parts.components.size(); ++i) dir = Join(dir, parts.components[i]);
    if (stat(dir.c_str(), &start_dir) == 0 && S_ISDIR(start_dir.st_mode)) {
      current = std::move(dir);
      first = parts.components.size() - 1;
      start_seen = true;
    }
  }
  for (std::size_t i = first; i < parts.components.size(); ++i) {
    const std::string& c = parts.components[i];
    bool last = i + 1 == parts.components.size();
    std::string found = c;
    struct stat st {};
    bool found_exists = false;
    if (current_ok) {
      found_exists = (first == 0 || !last) && stat(Join(current, c).c_str(), &st) == 0;
      if (!found_exists && c != "." && c != "..") {
        auto listing = GetDirListing(current.empty() ? "." : current,
                                     start_seen && i == first ? &start_dir : nullptr);
        const std::string_view e = listing ? FindEntryNoCase(*listing, c) : std::string_view();
        if (!e.empty()) {
          found = e;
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

}  // namespace

// A name whose replacement is still pending (commit_queue.h) is used only after the commit:
// the pending commits up to it complete and the name is resolved again.
ResolvedPath ResolveDosPath(std::string_view text) {
  ResolvedPath out = ResolveNow(text);
  if (!out.leaf.empty() && !out.dir_missing && PendingCommitCount() != 0 &&
      CompleteCommitsOf(out.host_dir.empty() ? "." : out.host_dir, out.leaf))
    out = ResolveNow(text);
  return out;
}

std::string HostPathOf(std::string_view text) { return ResolveDosPath(text).host; }
