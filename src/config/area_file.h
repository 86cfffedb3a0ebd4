// The reader of the BBS area file: FILEAREA / AREA blocks, nested file divisions, INCLUDE and
// END, into the division and area records of foundation/area_records.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/area_records.h"

struct Settings;

// Reads the area file (cfg.area_file_path) with its include files into the division and area
// records of `areas`, as the settings ask (SORTAREAFILE, USEFILEDIVISION, USEMAXHOMEDIR). Ends
// the run with 248, 249, 250 or 252 on errors. An area without a usable DOWNLOAD directory is
// logged with class '*' and left out.
void ReadAreaFile(const Settings& cfg, AreaFileState& areas);

// The keywords of the area file, outside and inside an area, and the words of an area's TYPE
// line (the manual page is checked against them).
std::vector<std::string_view> AreaFileKeywordWords();

// The directory rule for DOWNLOAD and FILELIST values of the area file, shared by every program
// that reads it: with `use_home_dir` (USEMAXHOMEDIR) a value without a drive is put under the
// area file's directory `area_file_dir` (no trailing separator). When that directory is empty
// (the area file was named without one) the value stays relative to the current directory.
std::string ApplyAreaHomeDir(std::string_view value, bool use_home_dir,
                             std::string_view area_file_dir);
