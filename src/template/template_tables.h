// The fixed tables of the template language: variable names and codes, IF operators, picture
// letters and colour names.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Number of compiled variables (codes 0..42); code 43 (FORMAT) marks the entry line only.
constexpr int kTemplateVarCount = 43;

enum TemplateVarCode : uint8_t {
  kVarIf = 0, kVarVar, kVarArgLen, kVarAdjust, kVarSplit, kVarMap, kVarHtml, kVarUnixStyle,
  kVarCopy, kVarListTyp, kVarFileBbs, kVarFilePath, kVarFileName, kVarFileDate, kVarFileSize,
  kVarFreeDwnld, kVarDlCounter, kVarAreaName, kVarAreaTag, kVarAreaDesc, kVarAreaAcs,
  kVarCurNumber, kVarGroupTag, kVarGroupDesc, kVarGroupAcs, kVarFiles, kVarBytes, kVarAreas,
  kVarGroups, kVarNewFName, kVarNewFSize, kVarNewFDate, kVarOffline, kVarCrLf, kVarTime, kVarDay,
  kVarDate, kVarFlags, kVarNewFDays, kVarProgName, kVarFontStr, kVarShortDesc, kVarFileDesc,
  kVarFormat
};

// TemplateVarNames: the variable names; a variable's code is its index.
extern const std::array<std::string_view, 44> TemplateVarNames;

// ArgTakingVarCodes: whether the argument list of the variable with this code is compiled.
bool TakesArgList(int code);

// IfOperatorNames: the operator words of IF; the operator code is the index. Code 9 means none.
extern const std::array<std::string_view, 9> IfOperatorNames;
constexpr uint8_t kIfNoOperator = 9;

// PictureLetters: the code byte (1..7) of a picture letter in either case, or 0.
uint8_t PictureLetterCode(char c);

// ColourNames: colour number = index.
extern const std::array<std::string_view, 16> ColourNames;
