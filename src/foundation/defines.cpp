#include "foundation/defines.h"

#include <algorithm>

#include "foundation/short_text.h"
#include "platform/system_facts.h"

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// The environment's value of a name: as written first, then in upper case.
std::string EnvironmentText(const std::string& name) {
  std::optional<std::string> value = EnvironmentValue(name);
  if (!value) value = EnvironmentValue(Upper(name));
  return value.value_or(std::string());
}

}  // namespace

void SetDefine(DefineList& list, std::string_view name, std::string_view value) {
  // Set once or twice per entry and output: the value is assigned into the text the define
  // holds, not made anew.
  const std::string_view cut = value.substr(0, std::min(value.size(), kMaxText));
  for (DefineRec& rec : list)
    if (rec.name.size() == name.size() && (name.empty() || rec.name.back() == name.back()) &&
        rec.name == name) {
      rec.value.assign(cut);
      return;
    }
  list.insert(list.begin(), DefineRec{CutText(name), CutText(value)});
}

void SetDefine(DefineList& list, DefineSlot& slot, std::string_view value) {
  if (slot.index < list.size() && list[slot.index].name == slot.name) {
    // Mostly the value it holds already ("" after ""): then nothing is assigned.
    std::string& held = list[slot.index].value;
    const std::string_view cut = value.substr(0, std::min(value.size(), kMaxText));
    if (held != cut) held.assign(cut);
    return;
  }
  SetDefine(list, slot.name, value);
  // (The list holds each name once: SetDefine sets the one there is before it adds one.)
  for (std::size_t k = 0; k < list.size(); ++k)
    if (list[k].name == slot.name) {
      slot.index = k;
      break;
    }
}

const std::string* FindDefine(const DefineList& list, std::string_view name) {
  for (const DefineRec& rec : list)
    if (rec.name == name) return &rec.value;
  return nullptr;
}

bool ExpandVariable(const DefineList& list, std::string& line) {
  std::size_t open = line.find('%');
  if (open == std::string::npos) return false;
  std::size_t close = line.find('%', open + 1);
  if (close == std::string::npos || close == open + 1) return false;
  std::string name = line.substr(open + 1, close - open - 1);
  std::string value;
  bool found;
  if (const std::string* define = FindDefine(list, Upper(name))) {
    value = *define;
    found = true;
  } else {
    value = EnvironmentText(name);
    found = !value.empty();
  }
  line.replace(open, close - open + 1, Upper(value));
  CutTextInPlace(line);
  return found;
}
