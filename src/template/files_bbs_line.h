// The FILES.BBS line format and its parser.
#pragma once

#include <cstdint>
#include <string_view>

// The packed date (DOS date word) that the text holds in the layout of a compiled date
// picture (codes 1 day, 2 month, 3 year), or 0.
uint16_t ParseDateByMask(std::string_view picture, std::string_view text);
