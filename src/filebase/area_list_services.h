// What the area list reader and the directory checks call in other units: the extended
// attributes, the archivers and child programs. Each entry starts with a
// stand-in that keeps the reader working on its own (see each entry); the owning unit puts its
// routine in when it starts, and tests put in recorders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct AreaContext;
struct Settings;

struct AreaListServices {
  // ReadCommentsEA: the .COMMENTS text of a file into `text`; 0 read (the text may be empty),
  // negative an error, positive: the file has no extended attributes.
  int (*read_comments_ea)(const std::string& path, std::string& text);
  // DetectArchiver: the RESDATE command of the file's archiver (empty when it has none or the
  // file has no archiver); the file's stamp goes into `stamp`. Stand-in: no archiver, the stamp
  // of the file.
  std::string (*archiver_resdate_command)(const Settings& settings, const std::string& path,
                                         uint32_t& stamp);
  // RunExternalProgram: runs a command with a title; when `archive` is not empty, the first %A
  // of the command stands for it (one whole argument, never part of the command's text). The
  // child's result, 0 for success. Stand-in: runs nothing, -1.
  int (*run_external_program)(const std::string& command, const std::string& title,
                              const std::string& archive);
  // TouchFile: sets the file's date and time to now; 0 or minus the error code.
  int (*touch_file)(const std::string& path);
  // Advances the area's progress bar.
  void (*update_progress)(uint32_t done, uint32_t total);
};

AreaListServices& AreaListCalls();
// The stand-ins every entry starts with.
AreaListServices DefaultAreaListServices();

// The reader's import when the run has none (a DescriptionImport, run_context.h): nothing is
// imported; with `always` (an orphan) the bare name and CR LF are written, when the file is
// there with a size above 0.
bool ImportNameOnly(const Settings& settings, const AreaContext& where,
                    const std::string& directory, const std::string& name,
                    const std::string& prefix, const std::string& old_text, uint32_t& length,
                    bool always);
