// Opening, creating and saving the editor's font.

#include "foundation/short_text.h"
#include "foundation/text_search.h"
#include "glyphed/font_chooser.h"
#include "glyphed/font_editor.h"
#include "glyphed/glyph_dialogs.h"
#include "glyphed/glyph_disk.h"
#include "glyphed/glyph_edit.h"
#include "glyphed/glyph_event.h"
#include "platform/sleeping.h"

namespace {

// Cuts after the last ':', '\' or '/', so "C:\FONTS\A.FNT" gives "A.FNT" and a bare name comes
// back whole. The result is a view into `path` and must not outlive it.
std::string_view FileNamePart(std::string_view path) {
  std::size_t at = path.find_last_of(":\\/");
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

}  // namespace

void ShowFontNotSaved() {
  ScreenWindowRec* keep = CurrentScreenWindow();
  ScreenWindowRec* box = OpenInfoWindow(21, 10, 40, 5, "Message",
                                        "\x03The font has not been saved!\r\x03Press any key");
  ReadEvent();
  CloseScreenWindow(box);
  if (IsWindowOpen(keep)) MakeWindowCurrent(keep);
}

std::string DeriveFontName(std::string_view path) {
  std::string_view name = FileNamePart(path);
  // Without a '.', find returns npos and substr keeps the whole name; "MY.OLD.FNT" gives "MY".
  name = name.substr(0, name.find('.'));
  return CutText(name, 8);
}

std::string WithFontExtension(std::string_view path) {
  std::string out(path);
  // Only the file-name part is searched, so the dot in "FONTS.OLD\A" does not keep ".FNT" from
  // being appended.
  if (FileNamePart(path).find('.') == std::string_view::npos) AppendText(out, ".FNT");
  return out;
}

bool LoadFontFile(FontEditorState& ed) {
  // Only the raw pointer of FontData is handed over, so the vector must already have its size
  // before a load.
  return LoadFontImage(ed.FontFileName, kEditorFontRules, ed.FontHeader, ed.FontData.data()) ==
         FontLoadResult::kOk;
}

// The outcome is left in the flags: at most one of font_loaded and font_created is set, and when
// both are false FontFileName is empty.
void OpenOrCreateFont(FontEditorState& ed) {
  ed.font_loaded = ed.font_created = false;
  ed.FontFileName = UpperCaseStr(ChooseFontFile(ed));
  if (ed.FontFileName.empty()) return;
  if (LoadFontFile(ed)) {
    // A loaded file keeps its own name: ".FNT" is added only to a file about to be created,
    // so a later save never goes to another file.
    ed.FontName = DeriveFontName(ed.FontFileName);
    ed.FontModified = false;
    ed.font_loaded = true;
    return;
  }
  SetStatusLine(ed.DesktopWindow, "File: ~" + ed.FontFileName, false);
  int answer = AskYesNoCancel(21, 10, 40, 8, "Message",
                              "\x03This file is not available!\r\x03" "Create new ?");
  if (answer != kAskYes) {
    ed.FontFileName.clear();
    return;
  }
  // Starting choices for the size dialog; they must lie within its ranges, 5 to 9 wide and 3 to 7
  // high.
  int width = 5, height = 3;
  if (!AskMatrixSize(ed, width, height)) {
    ed.FontFileName.clear();
    return;
  }
  ed.FontFileName = WithFontExtension(ed.FontFileName);
  ed.FontName = DeriveFontName(ed.FontFileName);
  ed.FontHeader = NewFontHeader(ed.FontName, width, height);
  // The header has to be built first, because its size says how many cells are cleared; FontData
  // must hold at least that many.
  std::fill(ed.FontData.begin(), ed.FontData.begin() + ed.FontHeader.size, 0);
  ed.FontModified = false;
  ed.font_created = true;
}

FontSaveResult SaveFontFile(FontEditorState& ed) {
  ScreenWindowRec* keep = CurrentScreenWindow();
  const char* title = "Open file";
  if (RegularFileExists(ed.FontFileName)) {
    int answer = AskYesNoCancel(21, 10, 40, 8, "Message",
                                "\x03This File are already exist!\r\x03Overwrite ?");
    if (answer != kAskYes) return FontSaveResult::kDeclined;
    title = "Message";
  }
  ScreenWindowRec* info = OpenInfoWindow(21, 10, 40, 4, title, "\x03Saving in progress!");
  bool saved = WriteFontFileSafely(ed.FontFileName, ed.FontHeader, ed.FontData.data());
  // The flag is cleared only after a successful write, so a declined or failed save still counts
  // as unsaved work.
  if (saved) ed.FontModified = false;
  if (ed.save_wait_ms > 0) SleepMilliseconds(ed.save_wait_ms);
  CloseScreenWindow(info);
  // The earlier window becomes current again before the failure message, which notes the current
  // window itself and returns to it.
  if (IsWindowOpen(keep)) MakeWindowCurrent(keep);
  if (!saved) ShowFontNotSaved();
  return saved ? FontSaveResult::kSaved : FontSaveResult::kFailed;
}
