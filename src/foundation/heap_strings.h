// String fields of records.
//
// Records keep their string fields as std::string values of at most 255 characters. A value
// owns its bytes and frees them itself, so the exact-size heap block, its disposal and the one
// shared empty string need no code of their own: an empty field is the empty string, and "is
// the shared empty string" is empty().
#pragma once

#include <string>
#include <string_view>

#include "foundation/short_text.h"

using HeapStr = std::string;

// The shared empty string, the default value of string fields.
inline const HeapStr& EmptyStr() {
  static const HeapStr empty;
  return empty;
}

// A copy of the text, cut at 255 characters.
inline HeapStr NewStr(std::string_view text) { return CutText(text); }

// Frees the field's bytes; the field becomes the empty string.
inline void DisposeStr(HeapStr& str) { HeapStr().swap(str); }
