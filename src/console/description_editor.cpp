/*
 * Lets the user edit a text either in a window of its own or through an external program, and
 * passes it on as FILE_ID.DIZ in the program's directory. The built-in path edits the caller's
 * string in place and writes the file only after F2 or F3. The external path works the other way
 * round: it writes the file first, runs the registered runner on it and reads the result back. It
 * needs both a configured command and a runner set through SetExternalEditorRunner; otherwise the
 * built-in path is used.
 */
#include "console/description_editor.h"

#include <cstdint>

#include "console/console_windows.h"
#include "console/keyboard.h"
#include "console/text_editor.h"
#include "foundation/dos_files.h"
#include "foundation/program_hooks.h"
#include "foundation/program_place.h"
#include "foundation/settings.h"
#include "platform/host_work_files.h"

namespace {

const char kKeyLineText[] =
    "~\x1B\x1A\x18\x19~ Cursor  ~F2~ Save  ~F3~ Save & Add  ~ESC~ Cancel ";

bool IsTrimmed(char c) { return c == '\r' || c == '\n' || c == ' '; }

// Removes line breaks and blanks at both ends; a text that keeps anything gets one CR LF.
void TrimForSaving(std::string& text) {
  // "\r\n Hello \r\n" gives start 3 and end 8, so "Hello\r\n" results. With nothing but blanks,
  // start reaches the size, end cannot pass below it, and the text becomes empty without a CR LF.
  std::size_t start = 0;
  while (start < text.size() && IsTrimmed(text[start])) ++start;
  std::size_t end = text.size();
  while (end > start && IsTrimmed(text[end - 1])) --end;
  text = text.substr(start, end - start);
  if (!text.empty()) text += "\r\n";
}

// Writes the text as FILE_ID.DIZ in the program's directory, where the import reads it.
bool SaveDescription(std::string& text, const ProgramPlace& place) {
  std::string name = place.dir + "FILE_ID.DIZ";
  DosFile file;
  if (DeleteAndCreateFile(file, name, kModeReadWrite) < 0) {
    // The edit is kept in the caller's text, but the sysop must learn that nothing was saved.
    LogLine('!', "Can't create file " + name);
    return false;
  }
  // Trimming waits until the file exists, so a failed create leaves the caller's text as edited.
  TrimForSaving(text);
  if (!text.empty() &&
      WriteFileBlock(file, text.data(), static_cast<uint16_t>(text.size())) !=
          static_cast<int>(text.size())) {
    LogLine('!', "Can't write file " + name);
  }
  CloseFileChecked(file);
  return true;
}

}  // namespace

int EditDescription(std::string& text, std::string_view file_name, const ProgramPlace& place,
                    EditorMode& mode) {
  // The number is kept because opening the key line makes that window current; the editor window
  // must be selected again before editing.
  int editor_window = OpenWindow(WindowRect{14, 5, 52, 18}, 3, 2);
  WriteAt(2, 0, "\xED Description for \x7F" + std::string(file_name) + " ");
  OpenWindow(WindowRect{15, 21, 49, 1}, 1, 1);
  WriteAt(1, 1, kKeyLineText);
  SelectWindow(editor_window);
  uint16_t key = EditTextBuffer(text, kMaxDescriptionEdit, mode);

  int result = kDescCancelled;
  // A failed create leaves the result at kDescCancelled even though a save key was pressed.
  if ((key == kKeyF2 || key == kKeyF3) && SaveDescription(text, place)) {
    result = key == kKeyF2 ? kDescSaved : kDescSavedAndAdd;
  }

  // The key line was opened from the editor window, so closing it first makes the editor window
  // current for the second close.
  SelectWindow(LastWindowNumber());
  CloseCurrentWindow();
  CloseCurrentWindow();
  return result;
}

namespace {
ExternalEditorRunner g_external_editor = nullptr;
}  // namespace

void SetExternalEditorRunner(ExternalEditorRunner runner) { g_external_editor = runner; }

int OpenDescriptionEditor(std::string& text, std::string_view file_name,
                          const Settings& settings, EditorMode& mode, IdleTime& idle) {
  const std::string& command = settings.extern_editor;
  if (command.empty() || g_external_editor == nullptr)
    return EditDescription(text, file_name, settings.program_place, mode);
  const std::string name = settings.program_place.dir + "FILE_ID.DIZ";
  {
    DosFile file;
    if (DeleteAndCreateFile(file, name, kModeReadWrite) < 0) {
      LogLine('!', "Can't create file " + name);
      return kDescCancelled;
    }
    if (!text.empty() && WriteFileBlock(file, text.data(), static_cast<uint16_t>(text.size())) !=
                             static_cast<int>(text.size()))
      LogLine('!', "Can't write file " + name);
    CloseFileChecked(file);
  }
  g_external_editor(settings, command, name, idle);
  // A failed read empties the text, which makes the result kDescCancelled, the same as an empty
  // file.
  if (HostReadRegularFile(name, kMaxDescriptionEdit, text) < 0) text.clear();
  return text.empty() ? kDescCancelled : kDescSaved;
}
