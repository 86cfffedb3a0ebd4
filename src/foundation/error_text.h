// The exit codes of a run, each by name, and the table of their messages; the command-line help.
#pragma once

#include <array>
#include <string>
#include <string_view>

// Every code a run ends with. The number is the process exit code (its low byte reaches the
// caller) and the key of the message table in error_text.cpp.
enum class ExitCode : int {
  kDone = 0,
  // Errors of the file layer, numbered as DOS numbers them.
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidAccessMode = 12,
  kInvalidDrive = 15,
  kRemoveCurrentDir = 16,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  // Copying, renaming and creating files.
  kCopySourceNotOpened = 50,
  kDiskFull = 51,
  kCopyTargetNotCreated = 52,
  kCannotRename = 53,
  kCannotCreate = 54,
  kCannotCreatePath = 55,
  kCannotCopy = 56,
  kTemplateNotOpened = 60,
  // Input and output.
  kDiskRead = 100,
  kDiskWrite = 101,
  kFileNotAssigned = 102,
  kFileNotOpen = 103,
  kFileNotOpenForInput = 104,
  kFileNotOpenForOutput = 105,
  kInvalidNumber = 106,
  kOutOfMemory = 148,
  kIllegalParameter = 149,
  kWriteProtected = 150,
  kUnknownUnit = 151,
  kDriveNotReady = 152,
  kCrcError = 154,
  kSeekError = 156,
  kUnknownMedia = 157,
  kSectorNotFound = 158,
  kPrinterOutOfPaper = 159,
  kDeviceWriteFault = 160,
  kDeviceReadFault = 161,
  kHardwareFailure = 162,
  // Run-time errors.
  kDivisionByZero = 200,
  kHeapOverflow = 203,
  kInvalidPointer = 204,
  kFloatOverflow = 205,
  kFloatUnderflow = 206,
  kInvalidFloatOperation = 207,
  kControlFileTooLarge = 208,
  kProtectionFault = 216,
  // Templates and selections.
  kSecondFileDesc = 228,
  kMissingFileMask = 229,
  kTooManyFileParameters = 230,
  kMissingSelectionParameter = 231,
  kFileSelectionNotAllowed = 232,
  kUnknownSelection = 233,
  kUnclosedTemplateComment = 234,
  kTooManyIndexLists = 235,
  kFileRead = 236,
  // The start of a run.
  kBusyFileNotCreated = 237,
  kAnotherRunActive = 238,
  kIllegalSystemDate = 239,
  // The configuration and the area file.
  kBadConfigLine = 240,
  kEndifWithoutIf = 241,
  kElseifWithoutIf = 242,
  kBadVariable = 243,
  kBadFontFile = 244,
  kOldFontVersion = 245,
  kNoListDefined = 246,
  kNoAreaFile = 247,
  kDivisionEndWithoutBegin = 248,
  kUnsupportedKeyword = 249,
  kDivisionNotClosed = 250,
  kIllegalDirectory = 251,
  kConfigFileNotFound = 252,
  kUserBreak = 253,
  kMissingParameter = 254,
  // The help box was shown (asked for, or after a bad option): no error of its own.
  kHelpShown = 255,
  // MAXFILEHANDLES could not be applied for a reason the table has no text for.
  kHandleLimitFailed = 300,
  // Glyphed's own ending when its terminal has no input left (Glyphed shows no error texts).
  kTerminalGone = 1,
};

// The number of a code, where a number is wanted (a process status, a comparison).
constexpr int CodeOf(ExitCode code) { return static_cast<int>(code); }

// The code of a run ended by a DOS error of the file layer: the same number.
constexpr ExitCode ExitCodeOfDosError(int dos_error) { return static_cast<ExitCode>(dos_error); }

// The code of a run ended by a signal: 128 + the signal number, as shells report it.
constexpr ExitCode SignalExitCode(int signal_number) {
  return static_cast<ExitCode>(128 + signal_number);
}

// The message of an error code (taken as a 16-bit number). Codes 235, 251 and 252 are
// assembled (the latter two with Run().error_context_text); a code without a message gives
// "Unknown error". Code 0 has no text: `text` is left as it was.
void GetErrorText(int code, std::string& text);

// The four parts of the command-line help box (CP437; '~' and 7Fh toggle the highlight).
extern const std::array<std::string_view, 4> kHelpTexts;
