// The template variables: one routine per variable code, put into TemplateVarHandlers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Settings;
struct TemplateContext;

// Puts every variable routine into TemplateVarHandlers.
void InstallTemplateVariables();

// The new-file mark of a date: the marker of the first FLAGCHAR whose day limit the date lies
// within, else one blank.
std::string NewFileMark(const Settings& settings, uint32_t stamp);

// The program name with its version, as PROGNAME gives it.
inline constexpr char kProgramNameText[] = "TABULON v3.10";

// Inserts at `pos` of `buf` what FILENAME with its option (its one parameter) gives in the
// context.
void PutFileName(std::string& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context,
                 std::string_view option);
// Inserts at `pos` of `buf` what FILESIZE with the picture (its argument list without the outer
// brackets) gives in the context.
void PutFileSize(std::string& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context,
                 std::string_view picture);
// The prefix parameter of FILEDESC (its fifth) read from its argument list without the outer
// brackets.
std::string FileDescPrefix(std::string args);
// What FILEDESC standing at `pos` of the expanded line `buf` leaves for the layout of the
// description (the context's layout state): its place, the start of its output line, the prefix.
void MarkFileDescPlace(std::string_view buf, std::size_t pos, const TemplateContext& ctx,
                       std::string_view prefix);
