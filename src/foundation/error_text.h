// The error table: the message of every code that can end a run, and the command-line help.
#pragma once

#include <array>
#include <string>
#include <string_view>

// The message of an error code (taken as a 16-bit number). Codes 235, 251 and 252 are
// assembled (the latter two with Run().error_context_text); a code without a message gives
// "Unknown error". Code 0 has no text: `text` is left as it was.
void GetErrorText(int code, std::string& text);

// The four parts of the command-line help box (CP437; '~' and 7Fh toggle the highlight).
extern const std::array<std::string_view, 4> kHelpTexts;
