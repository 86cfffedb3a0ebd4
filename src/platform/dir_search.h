// What a directory search reports of one host entry: DOS attribute, packed stamp and size.
//
// Attribute bits have no Linux meaning of their own; they are derived:
// - directory (10h): the entry is a directory;
// - read-only (01h): the owner has no write permission;
// - hidden (02h): a dot-file (the name starts with a dot; "." and ".." excepted);
// - system (04h): neither a regular file nor a directory (fifo, socket, device, dangling link);
// - archive (20h): a regular file.
// A search finds plain entries always; hidden, system and directory entries only when the
// search attribute holds their bit. A search in any directory but the root also reports "."
// and ".." (as directories, in front), as DOS does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct HostEntryInfo {
  uint8_t attr = 0;
  uint32_t stamp = 0;  // packed local stamp: last write, or birth when asked and known
  uint32_t size = 0;   // capped at 4 GiB - 1
};

// What one status call tells of an entry, before the search decides which stamp it takes: the
// facts a directory read ahead on another thread keeps for each name (dir_read_ahead.h).
struct HostEntryFacts {
  bool found = false;      // the entry was there
  bool dangling = false;   // a symbolic link whose target is gone
  uint32_t mode = 0;
  uint64_t size = 0;
  int64_t modified = 0;    // seconds since 1970
  int64_t born = 0;        // seconds since 1970, when has_birth
  bool has_birth = false;
  uint64_t device = 0;
  uint64_t inode = 0;
};

// Reads the facts of the entry `name` of the open directory `dir_fd` (any thread); false when
// it is gone.
bool ReadHostEntryFacts(int dir_fd, const char* name, HostEntryFacts& facts);
// What a search reports of an entry whose facts were read: as ReadHostEntry would have.
HostEntryInfo InfoFromFacts(const HostEntryFacts& facts, std::string_view name,
                            bool creation_stamp);

// An open host directory, for reading its entries by name: each look-up is one step from the
// directory instead of a walk of its whole path from the current directory, and a search
// started in it stays in it when the program changes directory. Closes itself.
class HostDirHandle {
 public:
  HostDirHandle() = default;
  // Opens the directory (the current one for ""); IsOpen() tells whether that worked.
  explicit HostDirHandle(const std::string& host_dir);
  HostDirHandle(const HostDirHandle&) = delete;
  HostDirHandle& operator=(const HostDirHandle&) = delete;
  HostDirHandle(HostDirHandle&& other) noexcept;
  HostDirHandle& operator=(HostDirHandle&& other) noexcept;
  ~HostDirHandle();
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
};

// Reads the entry `name` of the host directory `host_dir`; false when it is gone.
bool ReadHostEntry(const std::string& host_dir, std::string_view name, bool creation_stamp,
                   HostEntryInfo& info);
// The same in an open directory. Every call asks the system anew: nothing is kept.
bool ReadHostEntry(const HostDirHandle& dir, std::string_view name, bool creation_stamp,
                   HostEntryInfo& info);

// True when an entry with attribute `attr` is found by a search with attribute `search_attr`.
bool SearchTakesEntry(uint8_t attr, uint16_t search_attr);
