// The template variables: one routine per variable code, put into TemplateVarHandlers.
#pragma once

#include <cstdint>
#include <string>

struct Settings;

// Puts every variable routine into TemplateVarHandlers.
void InstallTemplateVariables();

// The new-file mark of a date: the marker of the first FLAGCHAR whose day limit the date lies
// within, else one blank.
std::string NewFileMark(const Settings& settings, uint32_t stamp);

// The program name with its version, as PROGNAME gives it.
inline constexpr char kProgramNameText[] = "TABULON v3.10";
