// Dotted texts (1.2.10, A.9) and the byte-wise compare.
#pragma once

#include <string>
#include <string_view>

// The characters before the first "." within count characters of the text, and the number of
// characters taken including the dot. A count of 0 or above 255 gives an empty part and 0.
int CutDottedPart(std::string_view text, int count, std::string& part);

// Byte-wise unsigned three-way compare (-1, 0, 1); a proper prefix sorts first.
int CompareStrBytes(std::string_view a, std::string_view b);

// Compares part by part: two parts that both read as numbers (StrToIntDef; -1 counts as no
// number) compare as numbers, other parts byte-wise. An exhausted text supplies empty parts,
// so 1.2 sorts before 1.2.1 and 1.9 before 1.10. Results -1, 0, 1.
int CompareDotted(std::string_view a, std::string_view b);
