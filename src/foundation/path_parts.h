// The parts of a DOS path text, looked at in place (no strings made).
#pragma once

#include <cstddef>
#include <string_view>

// The length of the directory part that SplitFileName (foundation/dos_files.h) gives: up to
// the last '\', '/' or ':'.
std::size_t DirPartLength(std::string_view path);
