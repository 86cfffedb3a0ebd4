/*
 * Turns an exit code into message text and holds the wording of the command-line help. A lookup
 * narrows the code to 16 bits, builds the two messages that name a directory or a configuration
 * file, then searches a constant table and falls back to a general text. The built messages read
 * Run().error_context_text, so that field has to be filled before the lookup. Results go back
 * through the caller's string; nothing is shown and the run is not ended here. The help parts are
 * constant data that the lookup does not touch.
 */
#include "foundation/error_text.h"

#include <cstdint>

#include "foundation/run_state.h"
#include "foundation/short_text.h"

namespace {

// One row of the message table. Rows are found by code and not by position, so their order is
// free; if two rows had the same number, the first would win.
struct ErrorEntry {
  // Enumerators may share a number: kTerminalGone and kInvalidFunction are both 1, so a lookup of
  // 1 gives the text of the kInvalidFunction row.
  ExitCode code;
  // Points to a string literal, which lives as long as the program, so nothing is freed. It must
  // not be null, because it is assigned to a std::string.
  const char* text;
};

// The texts are shown and logged exactly as they stand here.
constexpr ErrorEntry kErrorMessageTable[] = {
    {ExitCode::kInvalidFunction, "Invalid functions number"},
    {ExitCode::kFileNotFound, "File not found"},
    {ExitCode::kPathNotFound, "Path not found"},
    {ExitCode::kTooManyOpenFiles, "Too many open files"},
    {ExitCode::kAccessDenied, "File access denied"},
    {ExitCode::kInvalidHandle, "Invalid file handle"},
    {ExitCode::kInvalidAccessMode, "Invalid file access mode"},
    {ExitCode::kInvalidDrive, "Ivalid drive number"},
    {ExitCode::kRemoveCurrentDir, "Can't remove current directory"},
    {ExitCode::kNotSameDevice, "Can't rename across drives"},
    {ExitCode::kNoMoreFiles, "No more files"},
    {ExitCode::kCopySourceNotOpened, "Can't open sourcefile for copy"},
    {ExitCode::kDiskFull, "Not enough space on Disk"},
    {ExitCode::kCopyTargetNotCreated, "Can't create destinationfile for copy"},
    {ExitCode::kCannotRename, "Can't rename file"},
    {ExitCode::kCannotCreate, "Can't create file"},
    {ExitCode::kCannotCreatePath, "Can't create path"},
    {ExitCode::kCannotCopy, "Can't copy file"},
    {ExitCode::kTemplateNotOpened, "Can't open templatefile"},
    {ExitCode::kDiskRead, "Disk read error"},
    {ExitCode::kDiskWrite, "Disk write error"},
    {ExitCode::kFileNotAssigned, "File not assigned"},
    {ExitCode::kFileNotOpen, "File not open"},
    {ExitCode::kFileNotOpenForInput, "File not open for input"},
    {ExitCode::kFileNotOpenForOutput, "File not open for output"},
    {ExitCode::kInvalidNumber, "Invalid numeric format"},
    {ExitCode::kOutOfMemory, "Not enough memory"},
    {ExitCode::kIllegalParameter, "Illegal parameter"},
    {ExitCode::kWriteProtected, "Disk is write protected"},
    {ExitCode::kUnknownUnit, "Unknow unit"},
    {ExitCode::kDriveNotReady, "Drive not ready"},
    {ExitCode::kCrcError, "CRC error in data"},
    {ExitCode::kSeekError, "Disk seek error"},
    {ExitCode::kUnknownMedia, "Unknow media type"},
    {ExitCode::kSectorNotFound, "Sector not found"},
    {ExitCode::kPrinterOutOfPaper, "Printer out of paper"},
    {ExitCode::kDeviceWriteFault, "Device write foult"},
    {ExitCode::kDeviceReadFault, "Device read foult"},
    {ExitCode::kHardwareFailure, "Hardware failure"},
    {ExitCode::kDivisionByZero, "Division by zero"},
    {ExitCode::kHeapOverflow, "Heap overflow (not enough memory)"},
    {ExitCode::kInvalidPointer, "Invalid pointer operation"},
    {ExitCode::kFloatOverflow, "Floating point overflow"},
    {ExitCode::kFloatUnderflow, "Floating point underflow"},
    {ExitCode::kInvalidFloatOperation, "Invalid floating pointer operation"},
    {ExitCode::kControlFileTooLarge, "Can't process controlfile greater 32Kb"},
    {ExitCode::kProtectionFault, "General Protection fault"},
    {ExitCode::kSecondFileDesc, "More then one @FileDesc() defined"},
    {ExitCode::kMissingFileMask, "Missing filemask"},
    {ExitCode::kTooManyFileParameters, "To many parameter for FILE selection"},
    {ExitCode::kMissingSelectionParameter, "Missing parameter for <selection>"},
    {ExitCode::kFileSelectionNotAllowed, "Illegal selectionstype FILE"},
    {ExitCode::kUnknownSelection, "Unknown selectionstype"},
    {ExitCode::kUnclosedTemplateComment, "Not closed comment in templatefile"},
    {ExitCode::kTooManyIndexLists, "To many indexlists defined ! (5 max)"},
    {ExitCode::kFileRead, "File read error"},
    {ExitCode::kBusyFileNotCreated, "Can't create busy file !"},
    {ExitCode::kAnotherRunActive, "Another copy of Tabulon is running"},
    {ExitCode::kIllegalSystemDate, "Illegal Systemdate detect !"},
    {ExitCode::kBadConfigLine, "Invalid or unknow parameter in configuration"},
    {ExitCode::kEndifWithoutIf, "ENDIF without IF"},
    {ExitCode::kElseifWithoutIf, "ELSEIF without IF"},
    {ExitCode::kBadVariable, "Invalid or missing Define- or Environmentvariable"},
    {ExitCode::kBadFontFile, "Invalid Fontfile"},
    {ExitCode::kOldFontVersion, "Old Fontversion"},
    {ExitCode::kNoListDefined, "No listfile defined"},
    {ExitCode::kNoAreaFile, "Missing MaxAreaFile"},
    {ExitCode::kDivisionEndWithoutBegin, "FileDivisonEnd without Begin"},
    {ExitCode::kUnsupportedKeyword, "Not supported keyword"},
    {ExitCode::kDivisionNotClosed, "Unexpected end of file. FileDivison not closed !"},
    {ExitCode::kUserBreak, "User break"},
    {ExitCode::kMissingParameter, "Missing parameter"},
};

}  // namespace

// Expects the positive code. The minus form that the file routines return does not match: -2
// becomes 65534 here, which has no row, while 2 gives "File not found".
void GetErrorText(int code, std::string& text) {
  // Keeps the low 16 bits, so 65538 is looked up as 2 and 65536 counts as 0.
  const uint16_t c = static_cast<uint16_t>(code);
  if (c == 0) return;
  // This code and kConfigFileNotFound have no row in the table, so without their own branches both
  // would end as "Unknown error".
  if (c == CodeOf(ExitCode::kIllegalDirectory)) {
    text = CutText("Illegal directory (" + Run().error_context_text + ")");
    return;
  }
  if (c == CodeOf(ExitCode::kConfigFileNotFound)) {
    // The context is read at the moment of the call; when it is empty, the message still comes
    // out, with empty parentheses.
    text = CutText("Can't find configfile (" + Run().error_context_text + ")");
    return;
  }
  // A linear walk over the rows, ended by the first match.
  for (const ErrorEntry& e : kErrorMessageTable) {
    if (CodeOf(e.code) == c) {
      // Copies the literal into the caller's string without CutText, which the assembled messages
      // go through.
      text = e.text;
      return;
    }
  }
  // Reached by codes without a row, such as kHelpShown (255), kHandleLimitFailed (300) or 130,
  // which SignalExitCode gives for signal 2.
  text = "Unknown error";
}

// The commas divide the parts, and neighbouring literals join into one; a lost comma would merge
// two parts and leave the last view empty, yet still compile. The literal is broken after the
// first \x7F because the "d" of "d:" is a hex digit and would be read as part of the escape.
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
