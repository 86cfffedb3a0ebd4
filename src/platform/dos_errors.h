// DOS error codes of the file layer and the mapping from Linux errno values.
#pragma once

constexpr int kDosInvalidFunction = 1;
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyOpenFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosInvalidHandle = 6;
constexpr int kDosInvalidAccessMode = 12;
constexpr int kDosNotSameDevice = 17;
constexpr int kDosNoMoreFiles = 18;
constexpr int kDosDiskFull = 39;
// Any other failure: a code that the error tables show as "Unknown error".
constexpr int kDosUnknownError = 31;

// The DOS code of an errno value. `dir_missing` tells that a directory of the path does not
// exist, which turns ENOENT into "path not found".
int DosErrorFromErrno(int err, bool dir_missing = false);
