// DOS wildcard matching of file names in directory searches.
//
// Rules: case-blind (ASCII); '?' matches one character, '*' any run (also an empty one);
// a mask that ends in ".*" also matches a name without a dot, so "*.*" matches every name and
// "README.*" matches README; a mask that ends in a dot ("*.") matches only names without a dot.
#pragma once

#include <string_view>

bool HasDosWildcards(std::string_view mask);
bool MatchDosWildcard(std::string_view mask, std::string_view name);
