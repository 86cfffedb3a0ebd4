// A file's description imported from the FILE_ID.DIZ of its archive, written or changed in the
// description editor (-M, -E), and stored as a complete FILES.BBS entry in the description
// store.
#pragma once

#include <cstdint>
#include <string>

#include "platform/child_process.h"

struct AreaContext;
struct EditorMode;
struct IdleTime;
struct Settings;

// Gives the file (directory with a trailing '\', name as spelled on disk: the entry line names
// it so) a new entry text at the end of the description store; `length` receives the bytes
// written. `prefix` is the download-counter text of the old line, `old_text` the entry's old
// text (empty for an orphan). With `always` (an orphan) a file without any description still
// gets its bare name. True when a text was written; a missing file or one of size 0 gets
// nothing. The archiver that extracts FILE_ID.DIZ runs within kExtractBounds (run_program.h);
// one cut short is logged as a failed import and the entry keeps its text. `where` is the area
// being read: the log names it, and a file outside its download directory is named with its path;
// the text's continuation lines are indented to `desc_column`, the area's FILEDESC column.
// `settings` are the run's (the editing modes -M and -E, the editor, the dates); the built-in
// description editor edits in the run's `editor_mode`; the semaphore waits before a child
// program count in the run's `idle`. The program hands it to the main run as its
// DescriptionImport (run_context.h).
bool ImportDescription(const Settings& settings, const AreaContext& where, uint16_t desc_column,
                       const std::string& directory, const std::string& name,
                       const std::string& prefix, const std::string& old_text, uint32_t& length,
                       bool always, EditorMode& editor_mode, IdleTime& idle);
// The same with the extracting archiver run within `bounds`.
bool ImportDescription(const Settings& settings, const AreaContext& where, uint16_t desc_column,
                       const std::string& directory, const std::string& name,
                       const std::string& prefix, const std::string& old_text, uint32_t& length,
                       bool always, EditorMode& editor_mode, IdleTime& idle,
                       const ChildBounds& bounds);

// True when the file is there with a size above 0.
bool FileHasSize(const Settings& settings, const std::string& path);

// Puts the external editor into the description editor.
void InstallDizImport();
