// Recognises the file name at the start of an entry line of a FILES.BBS-type list.
#pragma once

#include <string>
#include <string_view>

// rest: the caller's buffer from a line start on. non_entry carries the comment state from
// line to line: a line that begins with '-', CR or LF, or with a blank while non_entry is set,
// is no entry: non_entry is set, the result is 1 and the name empty. Otherwise non_entry is
// cleared and the line's first word (up to a blank or the line break, at most 128 characters;
// up to the line break when the line begins with a blank) is checked as an optional drive,
// directory pieces, a name and an extension. The result is 1 with the word upper-cased in
// name, -1 when the name part has more than 8 or the extension more than 3 characters, 0 when
// the word is no file name (or the buffer is empty). A TAB counts as a blank, and '/' separates
// directory pieces as '\' does (the name returned has '\' in its place).
int ParseEntryFileName(std::string_view rest, std::string& name, bool& non_entry);
