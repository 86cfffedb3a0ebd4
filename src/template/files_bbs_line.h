// The FILES.BBS line format and its parser.
//
// An entry is an entry line (optional path, name padded to the name column, optional size and
// date, free-download flags and download counter, the first description line) followed by
// continuation lines indented to the description column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "template/template_context.h"

// The texts that the parse of one entry leaves for the template variables and the entry writer.
struct BbsLineTexts {
  std::string path_text;      // path in front of the name (FILES.BBS-type HTML output only)
  std::string name_column;    // the name-column text
  std::string dl_counter;     // download-counter text with its blank; empty without DLCOUNTER
  std::string free_download;  // FREEDOWNLOAD flags (FILES.BBS-type output that is not HTML)
  std::string head_fields;    // FILES.BBS output that is neither HTML nor an ftp index: the
                              // fields between the name column and the description (size and
                              // date, free-download flags, download counter) as the line writes
                              // them, with the blank behind them; empty when there are none
  std::string short_desc;     // first description line, at most 48 characters, or the
                              // no-description text (both unescaped: SHORTDESC escapes)
};

constexpr std::size_t kShortDescLength = 48;

// Normalises an entry's text: trailing CR and LF are cut and one CR LF appended; colour groups
// (16h 01h 10h attr) are removed; FFh and every control byte except TAB, CR and LF become blanks
// (so no description can hold a code pair or the header-line marker).
void NormaliseEntryText(std::string& entry);

// Parses the entry of ctx.entry in `entry` (normalising it first) for the output of `ctx`, puts
// its texts into `texts` and returns the position at which the description starts. for_bbs:
// FILES.BBS-type output.
std::size_t ParseFilesBbsLine(std::string& entry, bool for_bbs, const TemplateContext& ctx,
                              BbsLineTexts& texts);
// Where the description starts in the entry of `entry` (normalised first) read as a line of an
// output list: behind its name and the size, date, flags and download counter that follow it.
std::size_t DescriptionStart(std::string& entry, const Settings& settings);

// Reads a size and a date from `pos` of the line: digits, blanks, then a date token that starts
// with a digit and ends with one (up to the next blank; at most the picture's length when a
// picture is given). Returns the position behind the token, or `pos` unchanged (size 0) when no
// date follows a size. The date is read through the picture when one is given (packed, date in
// the high word), else left 0.
std::size_t ParseSizeAndDate(std::string_view line, std::size_t pos, int32_t& size,
                             uint32_t& stamp, std::string_view picture);

// The packed date (DOS date word) that the text holds in the layout of a compiled date picture
// (codes 1 day, 2 month, 3 year), or 0 when a field is missing, not a number or out of range.
uint16_t ParseDateByMask(std::string_view picture, std::string_view text);

// True when the text is a decimal number that fits 32 bits; the number in value.
bool IsNumber(std::string_view text, int32_t& value);

// The end of a download counter field of the template `counter` (DLCOUNTER, not empty) that
// starts at `p` of `text`: its opening character, digits and blanks, its closing character.
// The place behind the field, or npos when none starts there.
std::size_t CounterFieldEnd(std::string_view text, std::size_t p, std::string_view counter);

// Whether the parse of an entry line might read the text that starts at `at` (behind the
// line's head) as part of the head rather than as the start of the description: no blank
// stands in front of it (it would go with the name or a field), or its first character could
// start a field (a size, free-download flags, a download counter of the template `counter`).
// False when nothing starts there. When false, the parse takes none of that text for the head
// (as long as it reads the head in front of it as a head).
bool MayReadAsHead(std::string_view line, std::size_t at, std::string_view counter);
