// The process's current directory.
#pragma once

#include <string>
#include <string_view>

// The current directory as a host path; empty when it cannot be told.
std::string CurrentHostDirectory();
// Changes to a host path; false when it cannot be entered.
bool ChangeHostDirectory(const std::string& host_path);
// Changes to a DOS-form path (resolved case-blind, dos_path.h); false when it cannot be entered.
bool ChangeDosDirectory(std::string_view dos_path);
