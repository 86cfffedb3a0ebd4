#include "foundation/error_text.h"

#include <cstdint>

#include "foundation/run_state.h"
#include "foundation/short_text.h"

namespace {

struct ErrorEntry {
  uint16_t code;
  const char* text;
};

// The texts are shown and logged exactly as they stand here.
constexpr ErrorEntry kErrorMessageTable[] = {
    {1, "Invalid functions number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access mode"},
    {15, "Ivalid drive number"},
    {16, "Can't remove current directory"},
    {17, "Can't rename across drives"},
    {18, "No more files"},
    {50, "Can't open sourcefile for copy"},
    {51, "Not enough space on Disk"},
    {52, "Can't create destinationfile for copy"},
    {53, "Can't rename file"},
    {54, "Can't create file"},
    {55, "Can't create path"},
    {56, "Can't copy file"},
    {60, "Can't open templatefile"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {148, "Not enough memory"},
    {149, "Illegal parameter"},
    {150, "Disk is write protected"},
    {151, "Unknow unit"},
    {152, "Drive not ready"},
    {154, "CRC error in data"},
    {156, "Disk seek error"},
    {157, "Unknow media type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write foult"},
    {161, "Device read foult"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {203, "Heap overflow (not enough memory)"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating pointer operation"},
    {208, "Can't process controlfile greater 32Kb"},
    {216, "General Protection fault"},
    {228, "More then one @FileDesc() defined"},
    {229, "Missing filemask"},
    {230, "To many parameter for FILE selection"},
    {231, "Missing parameter for <selection>"},
    {232, "Illegal selectionstype FILE"},
    {233, "Unknown selectionstype"},
    {234, "Not closed comment in templatefile"},
    {235, "To many indexlists defined ! (5 max)"},
    {236, "File read error"},
    {237, "Can't create busy file !"},
    {238, "Another copy of Tabulon is running"},
    {239, "Illegal Systemdate detect !"},
    {240, "Invalid or unknow parameter in configuration"},
    {241, "ENDIF without IF"},
    {242, "ELSEIF without IF"},
    {243, "Invalid or missing Define- or Environmentvariable"},
    {244, "Invalid Fontfile"},
    {245, "Old Fontversion"},
    {246, "No listfile defined"},
    {247, "Missing MaxAreaFile"},
    {248, "FileDivisonEnd without Begin"},
    {249, "Not supported keyword"},
    {250, "Unexpected end of file. FileDivison not closed !"},
    {253, "User break"},
    {254, "Missing parameter"},
};

}  // namespace

void GetErrorText(int code, std::string& text) {
  const uint16_t c = static_cast<uint16_t>(code);
  if (c == 0) return;
  if (c == 251) {
    text = CutText("Illegal directory (" + Run().error_context_text + ")");
    return;
  }
  if (c == 252) {
    text = CutText("Can't find configfile (" + Run().error_context_text + ")");
    return;
  }
  for (const ErrorEntry& e : kErrorMessageTable) {
    if (e.code == c) {
      text = e.text;
      return;
    }
  }
  text = "Unknown error";
}

const std::array<std::string_view, 4> kHelpTexts = {
    " Commandline parameter:\r\n"
    "  ~-C~\x7F" "d:\\path\\config.ext\x7F - alternate configfile to use\r\n"
    "  ~-D~                   - enable dupecheck\r\n"
    "  ~-G~                   - disable KTXCTL processing\r\n",
    "  ~-S~                   - enable specialmode\r\n"
    "  ~-I~\x7F[=MASK[..MASK]]\x7F    - import FILE_ID.DIZ for all files\r\n"
    "  ~-R~\x7F[=MASK[..MASK]]\x7F    - import FILE_ID.DIZ for files with\r\n"
    "                         the \"NoDescription\" strings\r\n",
    "  ~-M~                   - only create missing descriptions\r\n"
    "  ~-E~                   - view und edit imported descriptions\r\n"
    "                         or create missing descriptions\r\n",
    "  ~-T~                   - enable DebugMode \x7F(same as cfg token)\r\n"
    "  ~-W~                   - enable WaitIfError \x7F(same as cfg token)\r\n"
    "  ~-?~                   - this help",
};
