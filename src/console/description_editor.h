// The description editor: the sysop writes or changes a file's description in a window.
//
// OpenDescriptionEditor is the one call point for the file-base run. It runs the external
// editor (EXTERNEDITOR) when one is set, else the built-in one.
#pragma once

#include <string>
#include <string_view>

struct EditorMode;
struct IdleTime;
struct ProgramPlace;
struct Settings;

// Results of EditDescription.
constexpr int kDescCancelled = 0;     // Esc, or FILE_ID.DIZ could not be created
constexpr int kDescSaved = 1;         // F2
constexpr int kDescSavedAndAdd = 2;   // F3: saved and to be added to the archive

// The longest description the editor lets the text grow to (two more bytes for the final CR LF).
constexpr int kMaxDescriptionEdit = 8191;

// Edits the CR LF separated text in place for the named file. On F2 or F3 the text is trimmed
// of line breaks and blanks at both ends, given one final CR LF when not empty, and written as
// FILE_ID.DIZ in the program's directory (`place`). Esc leaves the text as edited and writes
// nothing. The editor inserts or overwrites as `mode` says (the run's, kept across its edits).
int EditDescription(std::string& text, std::string_view file_name, const ProgramPlace& place,
                    EditorMode& mode);

// Starts the external editor command on the file with the run's settings (host of the
// run-program layer, set by the program at start-up), its semaphore waits counted in the run's
// `idle`; the child's result.
using ExternalEditorRunner = int (*)(const Settings& settings, const std::string& command,
                                     const std::string& file, IdleTime& idle);
void SetExternalEditorRunner(ExternalEditorRunner runner);

// The description editor for the file-base run. With an external editor command
// (EXTERNEDITOR of `settings`): the text is written as FILE_ID.DIZ in the program's directory
// (that of `settings`), the editor is started on it and the file is read back (at most 8191
// bytes, a regular file only); kDescSaved when it then holds text, else kDescCancelled with the
// text emptied. Otherwise the built-in editor (EditDescription) with the run's `mode`.
int OpenDescriptionEditor(std::string& text, std::string_view file_name,
                          const Settings& settings, EditorMode& mode, IdleTime& idle);
