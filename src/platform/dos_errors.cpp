/*
 * Folds the errno of a failed system call into the few codes of the DOS file layer; an errno
 * without a case here comes out as kDosUnknownError.
 */
#include "platform/dos_errors.h"

#include <cerrno>

int DosErrorFromErrno(int err, bool dir_missing) {
  switch (err) {
    case ENOENT:
      return dir_missing ? kDosPathNotFound : kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kDosAccessDenied;
    case EBADF:
      return kDosInvalidHandle;
    case EXDEV:
      return kDosNotSameDevice;
    case ENOSPC:
      return kDosDiskFull;
    default:
      return kDosUnknownError;
  }
}
