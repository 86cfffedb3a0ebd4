#include "template/template_expansion.h"

#include <algorithm>

#include "foundation/short_text.h"
#include "template/template_buffer.h"
#include "template/template_tables.h"

std::array<TemplateVarHandler, 43> TemplateVarHandlers{};

namespace {

// Bit n set: the variable gives text in context n (contexts 2..11).
constexpr uint16_t Ctx(std::initializer_list<int> contexts) {
  uint16_t bits = 0;
  for (int c : contexts) bits |= static_cast<uint16_t>(1u << c);
  return bits;
}
constexpr uint16_t kAll = Ctx({2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
constexpr uint16_t kNot11 = kAll & ~Ctx({11});

// The contexts in which each variable gives text. FILEDATE and FILESIZE in context 3 depend on
// the area type and the output as well; their routines decide that part.
constexpr std::array<uint16_t, 43> kVarContexts = {
    kAll,                      // 0 IF
    kAll,                      // 1 VAR
    kAll,                      // 2 ARGLEN
    kAll,                      // 3 ADJUST
    kAll,                      // 4 SPLIT
    kAll,                      // 5 MAP
    kAll,                      // 6 HTML
    kAll,                      // 7 UNIXSTYLE
    kAll,                      // 8 COPY
    kAll & ~Ctx({3}),          // 9 LISTTYP
    kAll & ~Ctx({9, 10, 11}),  // 10 FILEBBS
    kNot11,                    // 11 FILEPATH
    kAll,                      // 12 FILENAME (empty and padded outside 2, 3, 9, 10)
    Ctx({2, 3, 9, 10}),        // 13 FILEDATE
    Ctx({2, 3, 9, 10}),        // 14 FILESIZE
    Ctx({3}),                  // 15 FREEDWNLD
    Ctx({2, 3}),               // 16 DLCOUNTER
    kNot11,                    // 17 AREANAME
    kNot11,                    // 18 AREATAG
    kNot11,                    // 19 AREADESC
    kNot11,                    // 20 AREAACS
    kNot11,                    // 21 CURNUMBER
    kNot11,                    // 22 GROUPTAG
    kNot11,                    // 23 GROUPDESC
    kNot11,                    // 24 GROUPACS
    Ctx({4, 5, 6, 7, 8}),      // 25 FILES
    Ctx({4, 5, 6, 7, 8}),      // 26 BYTES
    kAll & ~Ctx({3, 11}),      // 27 AREAS
    kAll & ~Ctx({3, 11}),      // 28 GROUPS
    Ctx({5, 6}),               // 29 NEWFNAME
    Ctx({5, 6}),               // 30 NEWFSIZE
    Ctx({5, 6}),               // 31 NEWFDATE
    Ctx({2}),                  // 32 OFFLINE
    kAll,                      // 33 CRLF
    Ctx({11}),                 // 34 TIME
    Ctx({11}),                 // 35 DAY
    Ctx({11}),                 // 36 DATE
    kAll,                      // 37 FLAGS
    kAll & ~Ctx({3}),          // 38 NEWFDAYS
    Ctx({11}),                 // 39 PROGNAME
    kAll & ~Ctx({2, 3}),       // 40 FONTSTR
    Ctx({2, 3}),               // 41 SHORTDESC
    Ctx({2, 3}),               // 42 FILEDESC
};

}  // namespace

bool VarGivesTextIn(int code, uint8_t context) {
  if (code < 0 || code >= kTemplateVarCount || context > 15) return false;
  return (kVarContexts[code] >> context) & 1u;
}

void ExpandTemplateCodes(std::string& buf, const TemplateContext& ctx, uint8_t context,
                         uint8_t mode) {
  if (!HasCodeByte(buf)) return;
  // The variables are expanded in the order of their codes. The buffer is looked through once
  // for the codes it holds, and again after each code that was there, since what a variable
  // inserts or removes can change which codes stand in it: a code that is not there is passed
  // by without a search.
  uint64_t present = CodePairsIn(buf);
  for (int code = 0; code < kTemplateVarCount; ++code) {
    if (((present >> code) & 1u) == 0) continue;
    std::size_t pos;
    while ((pos = FindCodePair(buf, static_cast<uint8_t>(code))) != std::string::npos) {
      BufDeleteBytes(buf, pos, 2);
      TemplateVarHandler handler = TemplateVarHandlers[code];
      if (handler != nullptr && VarGivesTextIn(code, context)) {
        std::size_t rest = buf.size() - (TakesArgList(code) ? ParenGroupLength(buf, pos) : 0);
        handler(buf, pos, ctx, context, mode);
        // Only IF inserts compiled text (its THEN or ELSE part). What any other variable
        // inserts is a value: an FFh in it becomes a blank, so it can never be read as a
        // code pair (an area description holding the code of AREADESC would otherwise
        // insert itself again and again).
        if (code != kVarIf && buf.size() > rest) {
          std::size_t end = std::min(buf.size(), pos + (buf.size() - rest));
          for (std::size_t i = pos; i < end; ++i)
            if (buf[i] == kCodeByte) buf[i] = ' ';
        }
      } else if (TakesArgList(code)) {
        BufDeleteBytes(buf, pos, ParenGroupLength(buf, pos));
      }
      if (!HasCodeByte(buf)) return;
    }
    present = CodePairsIn(buf);
  }
}

std::string ExpandArgString(std::string_view text, const TemplateContext& ctx, uint8_t context,
                            uint8_t mode) {
  if (!HasCodeByte(text)) return CutText(text);
  std::string work;
  work.reserve(2047);
  BufFromString(work, text);
  ExpandTemplateCodes(work, ctx, context, mode);
  return CutText(work);
}
