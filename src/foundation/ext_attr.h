// Descriptions kept as extended attributes of the files.
//
// A file's description lives in its ".COMMENTS" attribute (user..COMMENTS on Linux), whose
// value has the multi-value layout: FFDFh, code page 0, count 1, then one ASCII item FFFDh with
// its 16-bit length and the text (all numbers little-endian). Only attributes of the user
// namespace count; a file system without them behaves as a file without attributes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos_path.h"

constexpr std::size_t kCommentsTextRoom = 8191;  // room of a description read from the attribute

// The attribute value for a description text (the text is cut at the 16-bit length limit).
std::string BuildCommentsValue(std::string_view text);
// The text of a value of that layout, cut to `room`; false when the value has another form
// (shorter than 10 bytes, another type word, a count of 0, or a length beyond the value).
bool ParseCommentsValue(std::string_view value, std::string& text, std::size_t room);

// True when the file has at least one attribute of the user namespace.
bool HasExtAttributes(std::string_view file_name);
bool HasExtAttributes(const ResolvedPath& file);

// 1 when the file has no attributes at all; 0 otherwise, with the text of a readable .COMMENTS
// value in `text` (left alone when there is none or it has another form); negative on failure:
// -1 the file cannot be reached, -2 its attributes cannot be listed, -3 they take 65520 bytes
// or more.
int ReadCommentsEA(std::string_view file_name, std::string& text,
                   std::size_t room = kCommentsTextRoom);

// Stores the text as the file's .COMMENTS value, keeping every other attribute. 0; -1 when the
// file is not there; -3 for a text longer than the value can hold; else the system's error
// number of the write (a file system that keeps no user attributes, a value too large for it).
int WriteCommentsEA(std::string_view file_name, std::string_view text);
// The same for a name resolved once (ResolveDosPath), for a caller that looks at the file first.
int WriteCommentsEA(const ResolvedPath& file, std::string_view text);
