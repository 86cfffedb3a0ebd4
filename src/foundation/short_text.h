// The 255-character limit of every text in settings and records.
//
// Texts are CP437 bytes in std::string. Every routine whose result is a "text" keeps it within
// kMaxText characters through these helpers, never through scattered substr calls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t kMaxText = 255;

// The text cut to at most `limit` characters.
inline std::string CutText(std::string_view text, std::size_t limit = kMaxText) {
  return std::string(text.substr(0, text.size() < limit ? text.size() : limit));
}

// Cuts the text in place to at most `limit` characters.
inline void CutTextInPlace(std::string& text, std::size_t limit = kMaxText) {
  if (text.size() > limit) text.resize(limit);
}

// Appends to a text and keeps the result within `limit` characters.
inline void AppendText(std::string& text, std::string_view more, std::size_t limit = kMaxText) {
  if (text.size() >= limit) return;
  std::size_t room = limit - text.size();
  text.append(more.substr(0, more.size() < room ? more.size() : room));
}
