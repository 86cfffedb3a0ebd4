/*
 * Packs a description into a binary attribute value, unpacks it again, and moves that value to and
 * from a file through the host's xattr calls. Reading lists the attributes first, so that a file
 * without any, an unreachable file and an oversized set are told apart before the value is
 * fetched. Writing goes straight to the set call. The overloads that take a name resolve it and
 * pass on to those that take a resolved path.
 */
#include "foundation/ext_attr.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/host_xattr.h"

namespace {

constexpr std::string_view kCommentsName = ".COMMENTS";
constexpr uint16_t kMultiValue = 0xFFDF;
constexpr uint16_t kAsciiItem = 0xFFFD;
constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kAttributeLimit = 65520;
constexpr std::size_t kMaxText = 0xFFFF - kHeaderSize;

uint16_t WordAt(std::string_view value, std::size_t pos) {
  // Both bytes go through uint8_t because a signed char of 80h or more would sign-extend and spoil
  // the word: the bytes DF FF must give FFDFh.
  return static_cast<uint16_t>(static_cast<uint8_t>(value[pos]) |
                               (static_cast<uint8_t>(value[pos + 1]) << 8));
}

void PutWord(std::string& out, uint16_t word) {
  out += static_cast<char>(word & 0xFF);
  out += static_cast<char>(word >> 8);
}

bool CannotReach(int err) {
  return err == ENOENT || err == ENOTDIR || err == EACCES || err == EPERM;
}

}  // namespace

std::string BuildCommentsValue(std::string_view text) {
  if (text.size() > kMaxText) text = text.substr(0, kMaxText);
  std::string value;
  value.reserve(kHeaderSize + text.size());
  PutWord(value, kMultiValue);
  PutWord(value, 0);  // code page
  PutWord(value, 1);  // count
  PutWord(value, kAsciiItem);
  PutWord(value, static_cast<uint16_t>(text.size()));
  value.append(text);
  return value;
}

bool ParseCommentsValue(std::string_view value, std::string& text, std::size_t room) {
  if (value.size() < kHeaderSize) return false;
  if (WordAt(value, 0) != kMultiValue || WordAt(value, 4) < 1 || WordAt(value, 6) != kAsciiItem)
    return false;
  const std::size_t length = WordAt(value, 8);
  // The subtraction cannot wrap, as the value holds at least 10 bytes by now; a 15-byte value
  // admits a length up to 5.
  if (length > value.size() - kHeaderSize) return false;
  text.assign(value.substr(kHeaderSize, length < room ? length : room));
  return true;
}

bool HasExtAttributes(std::string_view file_name) {
  return HasExtAttributes(ResolveDosPath(file_name));
}

bool HasExtAttributes(const ResolvedPath& file) {
  std::vector<std::string> names;
  std::size_t total = 0;
  const XattrResult rc = HostListUserXattrs(file, names, total);
  return rc.error == 0 && !names.empty();
}

// The name is resolved once for both calls.
int ReadCommentsEA(std::string_view file_name, std::string& text, std::size_t room) {
  const ResolvedPath file = ResolveDosPath(file_name);
  std::vector<std::string> names;
  std::size_t total = 0;
  const XattrResult listed = HostListUserXattrs(file, names, total);
  if (listed.error != 0) return CannotReach(listed.error) ? -1 : -2;
  if (names.empty()) return 1;
  if (total >= kAttributeLimit) return -3;
  std::string value;
  bool found = false;
  const XattrResult got = HostGetUserXattr(file, kCommentsName, value, found);
  if (got.error != 0) return CannotReach(got.error) ? -1 : -2;
  if (found) ParseCommentsValue(value, text, room);
  return 0;
}

int WriteCommentsEA(std::string_view file_name, std::string_view text) {
  return WriteCommentsEA(ResolveDosPath(file_name), text);
}

int WriteCommentsEA(const ResolvedPath& file, std::string_view text) {
  // Refused here because BuildCommentsValue would cut the text silently and the caller would still
  // get 0.
  if (text.size() > kMaxText) return -3;
  const XattrResult rc = HostSetUserXattr(file, kCommentsName, BuildCommentsValue(text));
  if (rc.error == 0) return 0;
  // Unlike in reading, EACCES and EPERM go back as positive numbers, so a caller can tell a
  // refused write from a missing file.
  if (rc.error == ENOENT || rc.error == ENOTDIR) return -1;
  return rc.error;
}
