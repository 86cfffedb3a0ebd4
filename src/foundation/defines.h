// User variables (DEFINE) and the expansion of %NAME% in configuration lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/setting_records.h"

// Replaces the value of an existing define of exactly this name in the list, or puts a new
// define at the head of the list. Callers pass the name upper-cased.
void SetDefine(DefineList& list, std::string_view name, std::string_view value);
// A define set again and again (once or twice for every entry written): its name, and where it
// stood in the list when it was set last. The place is looked at first; a define put in at the
// head of the list since moves it, and the name is then looked for again.
struct DefineSlot {
  std::string_view name;
  std::size_t index = static_cast<std::size_t>(-1);
};
// SetDefine through the slot.
void SetDefine(DefineList& list, DefineSlot& slot, std::string_view value);
// The define of exactly this name in the list, or nullptr.
const std::string* FindDefine(const DefineList& list, std::string_view name);
// Replaces the first %NAME% of the line by the upper-cased value of the define NAME of the
// list, else of the environment variable NAME (as written, then in upper case); an unknown name
// is removed. False when there is no %NAME%, when the name is empty, or when no value was found
// (a define counts as found even with an empty value; an environment variable only when not
// empty).
bool ExpandVariable(const DefineList& list, std::string& line);
