/*
 * Resolves a DOS-form name, then either reads the regular file it names into a string or gives the
 * spelling found on the disk.
 */
#include "platform/host_work_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/dos_path.h"

int HostReadRegularFile(std::string_view name, std::size_t limit, std::string& bytes) {
  bytes.clear();
  const ResolvedPath p = ResolveDosPath(name);
  const int fd = open(p.host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return -kDosAccessDenied;  // a symbolic link
    return -DosErrorFromErrno(errno, p.dir_missing);
  }
  // Checking the descriptor rather than the path judges the very file that was opened; O_NONBLOCK
  // kept the open from waiting on a FIFO.
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -kDosAccessDenied;
  }
  // The whole limit is allocated up front, then cut to what was read: limit 1000 and a file of 300
  // bytes leave 300. A longer file is cut at the limit and still returns 0.
  bytes.resize(limit);
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t n = read(fd, bytes.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved because close may overwrite errno.
      const int err = errno;
      close(fd);
      bytes.clear();
      return -DosErrorFromErrno(err);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  close(fd);
  return 0;
}

std::string HostNameOnDisk(std::string_view name) {
  const ResolvedPath p = ResolveDosPath(name);
  return p.exists ? p.leaf : std::string();
}
