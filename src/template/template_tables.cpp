/*
 * Holds the fixed words and letters of the template language. A word's place in its array is its
 * code, so inserting or moving one changes the meaning of the codes behind it. The name table has
 * to stay in step with TemplateVarCode, the context table and the handler table.
 */
#include "template/template_tables.h"

const std::array<std::string_view, 44> TemplateVarNames = {
    "IF",        "VAR",      "ARGLEN",    "ADJUST",   "SPLIT",     "MAP",      "HTML",
    "UNIXSTYLE", "COPY",     "LISTTYP",   "FILEBBS",  "FILEPATH",  "FILENAME", "FILEDATE",
    "FILESIZE",  "FREEDWNLD", "DLCOUNTER", "AREANAME", "AREATAG",  "AREADESC", "AREAACS",
    "CURNUMBER", "GROUPTAG", "GROUPDESC", "GROUPACS", "FILES",     "BYTES",    "AREAS",
    "GROUPS",    "NEWFNAME", "NEWFSIZE",  "NEWFDATE", "OFFLINE",   "CRLF",     "TIME",
    "DAY",       "DATE",     "FLAGS",     "NEWFDAYS", "PROGNAME",  "FONTSTR",  "SHORTDESC",
    "FILEDESC",  "FORMAT"};

// ExpandTemplateCodes relies on this to remove the compiled list when no routine runs. A code
// missing here would leave the bytes of its list in the written text; one too many would measure
// ordinary text as a list.
bool TakesArgList(int code) {
  switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
    case 10: case 12: case 13: case 14: case 22: case 26: case 30: case 31: case 34: case 36:
    case 37: case 40: case 42:
      return true;
    default:
      return false;
  }
}

const std::array<std::string_view, 9> IfOperatorNames = {"EQ", "NE", "LS", "LE", "GT",
                                                         "GE", "OR", "AND", "IN"};

uint8_t PictureLetterCode(char c) {
  switch (c) {
    case 'D': case 'd': return 1;
    case 'M': case 'm': return 2;
    case 'Y': case 'y': return 3;
    case 'F': case 'f': return 4;
    case 'K': case 'k': return 5;
    case 'H': case 'h': return 6;
    case 'S': case 's': return 7;
    default: return 0;
  }
}

const std::array<std::string_view, 16> ColourNames = {
    "BLACK",    "BLUE",      "GREEN",      "CYAN",      "RED",      "MAGENTA",
    "BROWN",    "GRAY",      "DARKGRAY",   "LIGHTBLUE", "LIGHTGREEN", "LIGHTCYAN",
    "LIGHTRED", "LIGHTMAGENTA", "YELLOW",  "WHITE"};
