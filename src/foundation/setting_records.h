// The small records that the configuration builds and the settings hold in lists.
//
// Every list keeps configuration order (new items are appended), except the define list,
// whose newest name comes first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TemplateRec;  // a compiled template (template unit)

// FontRec: one banner font LOADFONT loaded.
struct FontRec {
  std::string name;            // the font name from the file, trailing blanks removed
  bool spacing = true;         // one blank between letters; off with NOSPACE
  uint16_t width = 0;          // glyph width in cells
  uint16_t height = 0;         // glyph height in cells: the number of banner rows
  uint16_t data_size = 0;      // the number of cell bytes the file holds
  std::vector<uint8_t> cells;  // the cells of the 65 glyphs 20h..60h (width x height x 65)
};

// SelectionType: the type word of a selection.
enum SelectionType : uint8_t {
  kSelectNone = 0,
  kSelectArea = 1,      // AREA
  kSelectGroup = 2,     // GROUP
  kSelectFile = 3,      // FILE
  kSelectAreaAcs = 4,   // AREAACS
  kSelectGroupAcs = 5,  // GROUPACS
};

constexpr uint8_t kSelectionNot = 0x80;  // the item began with NOT

// SelectionItemRec: one selection of a list, with the keyword's parameter, number and option.
// A template selection (BBSHEADER, FTPHEADER, ...) keeps its compiled template in `templ`.
struct SelectionItemRec {
  uint8_t type = kSelectNone;
  std::string value;       // upper case
  std::string parameter;   // file mask, path, index file; empty when none
  int32_t number = 0;      // length, width, days, DELETE count; 0 when none
  uint8_t flags = 0;       // 80h NOT; the low bits hold the keyword's option
  std::shared_ptr<TemplateRec> templ;
};
using SelectionList = std::vector<SelectionItemRec>;

// UserLevelRec: a USERLEVEL line: the selection, the level pattern and its display text.
struct UserLevelRec {
  uint8_t type = kSelectNone;
  std::string value;
  std::string level;  // level[/flags] pattern, upper case
  std::string text;   // display text, case kept
  uint8_t flags = 0;  // 80h NOT
};
using UserLevelList = std::vector<UserLevelRec>;

// StringItemRec: a text with a 16-bit value (EXECUTE commands, header and footer files).
struct StringItemRec {
  std::string text;
  uint16_t value = 0;
};
using StringList = std::vector<StringItemRec>;

// SemaphoreRec: a SEMAPHORE line. The hour limit is kept apart from the mode bits, so no
// number of hours can turn into a mode.
constexpr uint16_t kSemaphoreCheck = 0x2000;    // wait while the file exists
constexpr uint16_t kSemaphoreSet = 0x4000;      // the run creates the file itself
constexpr uint16_t kSemaphoreBoth = 0x6000;
constexpr uint16_t kSemaphoreCreated = 0x8000;  // this run has created the file
struct SemaphoreRec {
  std::string name;    // upper case
  uint16_t flags = 0;  // kSemaphoreCheck, kSemaphoreSet, kSemaphoreCreated
  uint8_t hours = 6;   // hour limit, 1..255
};
using SemaphoreList = std::vector<SemaphoreRec>;

// StringPairRec: HTMLREPLACE, HTTPMAPPATH and FTPMAPPATH pairs.
struct StringPairRec {
  std::string from;
  std::string to;
};
using StringPairList = std::vector<StringPairRec>;

// FlagCharRec: a FLAGCHAR pair: files younger than the day limit get the marker.
struct FlagCharRec {
  uint16_t day_limit = 0;
  std::string marker;  // one character
};
using FlagCharList = std::vector<FlagCharRec>;

// DefineRec: a DEFINE variable (and the predefined ones).
struct DefineRec {
  std::string name;  // upper case
  std::string value;
};
using DefineList = std::vector<DefineRec>;  // the newest name first

// ArchiverRec: an ARCHIVER block: how its archives are recognised and the command templates
// that extract from them, add to them and reset their date. Kept to the end of the process.
struct ArchiverRec {
  std::string name;             // upper case
  std::string extension;        // EXTENSION, case kept
  std::string extract_command;  // EXTRACT: holds %A and %F (else empty)
  std::string add_command;      // ADD: holds %A and %F (else empty)
  std::string date_command;     // RESDATE: holds %A (else empty)
  int32_t ident_offset = 0;     // IDENT offset; negative counts back from the file's end
  std::string ident_bytes;      // IDENT bytes (at most 255); empty: never recognised
};
using ArchiverList = std::vector<ArchiverRec>;  // configuration order
