/*
 * Lists, reads and sets a file's extended attributes in the "user." namespace, adding that prefix
 * on the way in and taking it off on the way out. The overloads that take a plain name resolve it
 * and pass on to those that take a ResolvedPath. Lists and values are fetched in two calls, one
 * for the size and one for the data, and both are repeated when the data outgrew the buffer in
 * between. Where the file system has no such attributes, listing and reading give error 0 with the
 * unsupported flag set, while setting keeps the errno beside the flag.
 */
#include "platform/host_xattr.h"

#include <sys/xattr.h>

#include <cerrno>

#include "platform/dos_path.h"

namespace {

constexpr std::string_view kUserPrefix = "user.";

bool IsUnsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

std::string UserName(std::string_view attr) {
  return std::string(kUserPrefix) + std::string(attr);
}

}  // namespace

XattrResult HostListUserXattrs(std::string_view name, std::vector<std::string>& names,
                               std::size_t& total) {
  return HostListUserXattrs(ResolveDosPath(name), names, total);
}

XattrResult HostListUserXattrs(const ResolvedPath& name, std::vector<std::string>& names,
                               std::size_t& total) {
  names.clear();
  total = 0;
  const std::string& host = name.host;
  std::string buffer;
  for (;;) {
    const ssize_t size = listxattr(host.c_str(), nullptr, 0);
    if (size < 0) {
      if (IsUnsupported(errno)) return {0, true};
      return {errno, false};
    }
    if (size == 0) return {};
    buffer.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t got = listxattr(host.c_str(), buffer.data(), buffer.size());
    if (got >= 0) {
      buffer.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return {errno, false};  // the list grew in between: ask again
  }
  // The buffer holds names that each end in a zero byte. For "user.a", zero, "security.b", zero:
  // the first name ends at 6 and is stored as "a", the scan goes on at 7, and the second is
  // skipped for its prefix.
  for (std::size_t pos = 0; pos < buffer.size();) {
    const std::size_t end = buffer.find('\0', pos);
    const std::string_view one(buffer.data() + pos,
                               (end == std::string::npos ? buffer.size() : end) - pos);
    if (one.substr(0, kUserPrefix.size()) == kUserPrefix) {
      const std::string full(one);
      const ssize_t value_size = getxattr(host.c_str(), full.c_str(), nullptr, 0);
      // Only value sizes are added, not name lengths; a name whose size cannot be read is still
      // listed and adds nothing.
      if (value_size > 0) total += static_cast<std::size_t>(value_size);
      names.emplace_back(one.substr(kUserPrefix.size()));
    }
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return {};
}

XattrResult HostGetUserXattr(std::string_view name, std::string_view attr, std::string& value,
                             bool& found) {
  return HostGetUserXattr(ResolveDosPath(name), attr, value, found);
}

XattrResult HostGetUserXattr(const ResolvedPath& name, std::string_view attr, std::string& value,
                             bool& found) {
  found = false;
  value.clear();
  const std::string& host = name.host;
  const std::string full = UserName(attr);
  for (;;) {
    const ssize_t size = getxattr(host.c_str(), full.c_str(), nullptr, 0);
    if (size < 0) {
      // A missing attribute is no error: the result has error 0 and `found` stays false.
      if (errno == ENODATA || IsUnsupported(errno)) return {0, IsUnsupported(errno)};
      return {errno, false};
    }
    value.assign(static_cast<std::size_t>(size), '\0');
    // An empty value counts as found. A second call with a buffer size of 0 would only ask for the
    // size again.
    if (size == 0) break;
    const ssize_t got = getxattr(host.c_str(), full.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return {errno, false};
  }
  found = true;
  return {};
}

XattrResult HostSetUserXattr(std::string_view name, std::string_view attr,
                             std::string_view value) {
  return HostSetUserXattr(ResolveDosPath(name), attr, value);
}

XattrResult HostSetUserXattr(const ResolvedPath& name, std::string_view attr,
                             std::string_view value) {
  const std::string& host = name.host;
  const std::string full = UserName(attr);
  // Flags of 0 let the call create the attribute or replace its value, whichever applies.
  if (setxattr(host.c_str(), full.c_str(), value.data(), value.size(), 0) != 0) {
    return {errno, IsUnsupported(errno)};
  }
  return {};
}
