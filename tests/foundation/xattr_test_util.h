// Preparing and checking extended attributes with the attr tools (setfattr, getfattr).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_util.h"

inline std::string HexOf(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex = "0x";
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// The value of a .COMMENTS attribute that holds the text.
inline std::string CommentsValue(const std::string& text) {
  std::string v = {'\xDF', '\xFF', 0, 0, 1, 0, '\xFD', '\xFF'};
  v += static_cast<char>(text.size() & 0xFF);
  v += static_cast<char>(text.size() >> 8);
  return v + text;
}

// Sets user.<name> of a file to the bytes with setfattr.
inline bool SetUserAttr(const std::filesystem::path& file, const std::string& name,
                        const std::string& bytes) {
  int status = 0;
  ShellOutput("setfattr -n 'user." + name + "' -v " + HexOf(bytes) + " '" + file.string() +
                  "' 2>&1",
              &status);
  return status == 0;
}

// The value of user.<name> as getfattr reads it; `found` false when the file has none.
inline std::string GetUserAttr(const std::filesystem::path& file, const std::string& name,
                               bool* found = nullptr) {
  int status = 0;
  std::string out = ShellOutput("getfattr --only-values -n 'user." + name + "' '" +
                                    file.string() + "' 2>/dev/null",
                                &status);
  if (found) *found = status == 0;
  return out;
}

// True when the folder's file system keeps user attributes. Without them the test cannot run:
// under CI that is a failure, elsewhere the test is skipped.
inline bool UserAttrsWork(const std::filesystem::path& dir) {
  const auto probe = dir / "xattr.probe";
  { FILE* f = fopen(probe.c_str(), "w"); if (f) fclose(f); }
  const bool works = SetUserAttr(probe, "probe", "1");
  std::filesystem::remove(probe);
  return works;
}

#define REQUIRE_USER_XATTRS(dir)                                                  \
  do {                                                                           \
    if (!UserAttrsWork(dir)) {                                                   \
      if (std::getenv("CI") != nullptr) FAIL() << "setfattr/user attributes missing"; \
      GTEST_SKIP() << "no user extended attributes here (attr installed?)";      \
    }                                                                            \
  } while (0)
