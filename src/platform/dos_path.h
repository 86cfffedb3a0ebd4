// DOS-form path texts and their host paths.
//
// Texts inside the programs keep the DOS form (upper case, '\' separators, an optional drive).
// Here they become host paths, at the system call:
// - '\' and '/' are both separators; doubled separators count as one;
// - a leading drive ("C:") is dropped and the rest is taken from the root;
// - a text that starts with a separator is absolute, any other is relative to the current
//   directory;
// - every component is looked up without regard to case: the exact spelling first (one stat of
//   the whole path), and only when that fails a scan of the directory (cached, dir_cache.h); of
//   several case variants the exact spelling wins, then the first in byte order;
// - a component that exists in no spelling keeps the program's spelling, so a new file gets the
//   name as the program writes it, and an existing case variant is reused.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

struct DosPathParts {
  bool absolute = false;
  std::vector<std::string> components;  // without empty ones
};

DosPathParts ParseDosPath(std::string_view text);

// A DOS-form text resolved to its host path. The spelling found on the disk is kept, so a
// routine handed one (the overloads that take a ResolvedPath) does not look the text up again;
// what the file holds, whether it is there, its size and times are read anew by each routine.
// `exists` and `dir_missing` say what was found when the text was resolved.
struct ResolvedPath {
  std::string text;          // the DOS-form text it was resolved from
  std::string host;          // the host path ("" for an empty text)
  bool exists = false;       // the whole path names an existing entry
  bool dir_missing = false;  // a directory in front of the last component is missing
  std::string host_dir;      // host path of the directory that holds the last component
  std::string leaf;          // the last component as found on the disk (or as spelled)
  // The entry found under the exact spelling is a plain file, not a symbolic link, with these
  // permission bits (false when it was found another way: its kind is not known then).
  bool plain_file = false;
  unsigned file_mode = 0;
  // The entry's status as the resolution saw it, when it was found under the exact spelling
  // and is not a symbolic link: a routine that goes on with it in the same step (a directory
  // search started there) need not look again.
  bool status_known = false;
  struct stat status {};
};

ResolvedPath ResolveDosPath(std::string_view text);

// The program's directory, whose host spelling is known exactly (it was started from there):
// an absolute text that begins with `dos_dir` (compared without regard to case) resolves
// below `host_dir` as it stands, never through a case-blind look-up of that part, so a folder
// beside it that differs only in case is never taken for it. An empty `host_dir` drops it.
void SetKnownDirectory(std::string_view dos_dir, std::string_view host_dir);

// The DOS form of a host path (the current directory, a program path): '/' becomes '\' and
// the text is upper-cased.
std::string DosFormOfHostPath(std::string_view host);

// The host path of a DOS-form text (see ResolveDosPath).
std::string HostPathOf(std::string_view text);
