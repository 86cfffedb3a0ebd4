// Writing a finished file under a temporary name beside its target, then putting it in place.
//
// BeginReplaceFile creates an empty temporary file in the directory of the target (the target
// is resolved as the file layer resolves every name: an existing case variant is reused, a new
// file gets the name as spelled). The caller writes through the descriptor; FinishReplaceFile
// flushes it to disk, closes it (both checked) and renames it over the target in one rename(2),
// or, when the target must not be replaced, links it in only when no file of that name exists.
// AbandonReplaceFile closes and removes the temporary file and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct PendingReplace {
  int fd = -1;               // open for writing while pending
  std::string temp_host;     // host path of the temporary file
  std::string target_host;   // host path the file takes at the end
  std::string target_dir;    // host directory of both
  std::string target_leaf;   // the target's name as it is (or will be) on the disk
  bool target_exists = false;
  PendingReplace() = default;
  PendingReplace(const PendingReplace&) = delete;
  PendingReplace& operator=(const PendingReplace&) = delete;
  ~PendingReplace();  // abandons a file still pending
};

// 0 / -error (the target's directory is missing: path not found).
int BeginReplaceFile(PendingReplace& pending, std::string_view target);
// Writes the whole block; 0 / -error (a short write counts as a full disk).
int WritePendingBlock(PendingReplace& pending, const void* data, std::size_t count);
// Gives the pending file a packed last-write stamp; 0 / -error.
int SetPendingStamp(PendingReplace& pending, uint32_t stamp);
// 0 / -error. With `replace` false an existing target is left whole and the result is
// -kDosAccessDenied; the temporary file is removed on every failure.
int FinishReplaceFile(PendingReplace& pending, bool replace);
void AbandonReplaceFile(PendingReplace& pending);

// True when both DOS-form names resolve to one existing file (same device and inode): another
// spelling, another case, a link.
bool IsSameExistingFile(std::string_view a, std::string_view b);
