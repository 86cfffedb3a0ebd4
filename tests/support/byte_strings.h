// Byte strings for tests that compare what a writer puts on disk.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The bytes of a dump of hex pairs; blanks between them are ignored.
inline std::string Hex(std::string_view dump) {
  std::string out, digits;
  for (char c : dump) {
    if (c == ' ') continue;
    digits += c;
    if (digits.size() == 2) {
      out += static_cast<char>(std::stoi(digits, nullptr, 16));
      digits.clear();
    }
  }
  return out;
}

// The bytes of these values, one byte each.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}
