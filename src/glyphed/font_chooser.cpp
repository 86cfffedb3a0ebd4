/*
 * Runs a file dialog: the loop in ChooseFontFile reads a key or click, turns it into a command and
 * acts on it until a path is chosen or the dialog is cancelled. A ChooserState carries the sorted
 * entries, the mask, the 0-based top and the 1-based selected row between the helpers.
 * ReadDirectory refills the list and shows it, ScrollList computes a new selection, and
 * ShowDirPage draws the page around it. Browsing changes the current directory, so the starting
 * one is put back at the end.
 */
#include "glyphed/font_chooser.h"

#include <algorithm>

#include "foundation/short_text.h"
#include "glyphed/font_editor.h"
#include "glyphed/glyph_disk.h"
#include "glyphed/glyph_edit.h"
#include "glyphed/glyph_event.h"
#include "glyphed/glyph_window.h"

namespace {

constexpr int kListRows = 10;
constexpr uint8_t kListMoved = 1;

int EntryCount(const ChooserState& st) { return static_cast<int>(st.entries.size()); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string DirectoryWithSeparator() {
  std::string dir = CurrentDirectoryText();
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

// The path of a name in the current directory.
std::string PathInCurrentDirectory(std::string_view name) {
  std::string dir = CurrentDirectoryText();
  // A root such as "C:\" already ends in the separator; it is dropped first so that the join gives
  // "C:\A.FNT" with a single one.
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  return dir + "\\" + std::string(name);
}

std::string MainStatusLine() {
  return PadVisible("~ENTER~ Open file  ~TAB~ Change inputfield", 68) + "~ESC~ Cancel";
}

const ChooserEntryRec* SelectedEntry(const ChooserState& st) {
  // top counts from 0 and selected from 1: top 5 with selected 3 is index 7, the eighth entry. The
  // returned pointer leads into st.entries and must not be used after ReadDirectory has refilled
  // them.
  int index = st.top + st.selected - 1;
  if (index < 0 || index >= EntryCount(st)) return nullptr;
  return &st.entries[static_cast<std::size_t>(index)];
}

bool Moved(ChooserState& st, int delta) {
  return ScrollList(kListRows, EntryCount(st), st.selected, st.top, delta, st.list);
}

// Enters the directory part of typed text; false when it cannot be entered.
bool EnterTypedDirectory(ChooserState& st, std::string_view text) {
  auto sep = std::find_if(text.rbegin(), text.rend(), IsSeparator);
  std::string dir;
  std::string rest;
  if (sep != text.rend()) {
    // The reverse iterator becomes the forward index of the last separator. "C:\FONTS\*.FNT"
    // splits into the directory "C:\FONTS" and the mask "*.FNT", while "C:\*.FNT" keeps "C:\"
    // whole.
    std::size_t at = static_cast<std::size_t>(text.rend() - sep) - 1;
    dir = std::string(text.substr(0, at + 1));
    rest = std::string(text.substr(at + 1));
    // The separator goes, unless the directory part is a root ("\", "C:\").
    bool root = dir.size() == 1 || (dir.size() == 3 && dir[1] == ':');
    if (!root) dir.pop_back();
  } else {
    // Without a separator the caller has made sure of a colon: "A:*.FNT" is taken as the root
    // "A:\" with the mask "*.FNT".
    std::size_t colon = text.rfind(':');
    dir = std::string(text.substr(0, colon + 1)) + "\\";
    rest = std::string(text.substr(colon + 1));
  }
  if (!rest.empty()) st.mask = CutText(rest);
  return ChangeDirectory(dir);
}

void AddChooserEntry(ChooserState& st, ChooserEntryRec entry) {
  auto& entries = st.entries;
  // Files before directories; within each kind by byte order of the names, equal names behind.
  auto pos = std::upper_bound(entries.begin(), entries.end(), entry,
                              [](const ChooserEntryRec& a, const ChooserEntryRec& b) {
                                if (a.attribute != b.attribute) return a.attribute < b.attribute;
                                return a.name < b.name;
                              });
  entries.insert(pos, std::move(entry));
}

void ShowDirPage(const ChooserState& st, int first, int selected);

void ShowCurrentPage(const ChooserState& st) { ShowDirPage(st, st.top + 1, st.selected); }

void ReadDirectory(ChooserState& st) {
  // The bar is taken off while st.selected still names its row; the reset to 1 below would lose
  // it.
  if (IsWindowOpen(st.list) && !st.entries.empty()) {
    ScreenWindowRec* keep = CurrentScreenWindow();
    MakeWindowCurrent(st.list);
    BarOff(1, st.selected, 0);
    MakeWindowCurrent(keep);
  }
  st.entries.clear();
  for (const DiskEntry& e : ListCurrentDirectory(st.mask, false))
    AddChooserEntry(st, {e.name, 0x00, e.size, e.stamp});
  // Directories are listed under "*.*" whatever the mask is, so a narrow mask still leaves the way
  // into them open.
  for (const DiskEntry& e : ListCurrentDirectory("*.*", true))
    AddChooserEntry(st, {e.name, 0x10, e.size, e.stamp});
  st.top = 0;
  st.selected = 1;
  ShowCurrentPage(st);
}

void ShowDirPage(const ChooserState& st, int first, int selected) {
  ScreenWindowRec* keep = CurrentScreenWindow();
  MakeWindowCurrent(st.list);
  ClearScreenWindow();
  for (int row = 0; row < kListRows; ++row) {
    int index = first - 1 + row;
    if (index >= EntryCount(st)) break;
    const ChooserEntryRec& e = st.entries[static_cast<std::size_t>(index)];
    std::string shown = CutText(e.name, kChooserNameWidth);
    std::string line;
    if (e.attribute == 0x10) {
      line = PadRight(shown + "\\", 13);
    } else {
      // LongToStr takes a signed number, so a size above 2147483647 is capped there instead of
      // turning negative. The line has 13 + 1 + 10 + 1 + 8 = 33 cells, which fit the list's 35
      // from column 1 on.
      line = PadRight(shown, 13) + " " + FormatFileDate(e.stamp) + " " +
             LongToStr(static_cast<int32_t>(std::min<uint32_t>(e.size, 0x7FFFFFFF)), 8);
    }
    // Needed in every round, because drawing the selected row switches to the name field.
    MakeWindowCurrent(st.list);
    WriteScreenTextAt(1, row, line);
    if (row + 1 == selected) {
      std::string name = e.attribute == 0x10 ? e.name + "\\" + st.mask : e.name;
      MakeWindowCurrent(st.name_field);
      WriteScreenTextAt(1, 0, PadRight(name, 34));
    }
  }
  if (EntryCount(st) == 0) {
    MakeWindowCurrent(st.name_field);
    WriteScreenTextAt(1, 0, PadRight("", 34));
  }
  MakeWindowCurrent(st.list);
  if (EntryCount(st) > 0) BarOn(1, selected, 0);
  RefreshScreenWindow(st.list);
  MakeWindowCurrent(st.path_line);
  std::string path_text = "~";
  path_text += DirectoryWithSeparator();
  WriteScreenTextAt(1, 0, PadRight(path_text, 35));
  MakeWindowCurrent(IsWindowOpen(keep) ? keep : st.list);
}

uint8_t ReadListKey(ChooserState& st, FontEditorState& ed) {
  InputEventRec ev = ReadEvent();
  if (ev.kind == kEventMouse) {
    ed.mouse_column = ev.column;
    ed.mouse_row = ev.row;
    return 255;
  }
  if (ev.character == 0x1B) return kCmdEsc;
  if (ev.character == 0x09) return kCmdTab;
  if (ev.character == 0x0D) return kCmdEnter;
  if (ev.character != 0) return kCmdOther;
  int count = EntryCount(st);
  // A delta of the whole count reaches the first or last entry, because ScrollList stops there. A
  // page is nine entries, one less than the list shows, so one old entry stays in view.
  int delta = 0;
  switch (ev.code) {
    case 0x47: delta = -count; break;
    case 0x4F: delta = count; break;
    case 0x48: delta = -1; break;
    case 0x50: delta = 1; break;
    case 0x49: delta = -(kListRows - 1); break;
    case 0x51: delta = kListRows - 1; break;
    default: return kCmdOther;
  }
  return Moved(st, delta) ? kListMoved : kCmdOther;
}

}  // namespace

std::string FormatFileDate(uint32_t stamp) {
  // The upper 16 bits hold the day in 5 bits, the month in 4 and the years since 1980 above them:
  // 1E67h is day 7, month 3, year 15 and gives "07.03.1995".
  uint32_t date = stamp >> 16;
  return WordToZeroPaddedStr(date & 31, 2) + "." + WordToZeroPaddedStr((date >> 5) & 15, 2) + "." +
         WordToZeroPaddedStr((date >> 9) + 1980, 4);
}

bool ScrollList(int rows, int count, int& selected, int& top, int delta, ScreenWindowRec* list) {
  // An empty list has no row to select.
  if (count <= 0) return false;
  int new_selected = selected, new_top = top;
  if (delta > 0) {
    // The 1-based number of the entry to reach, held to count: top 14, selected 3 and delta 9 aim
    // at 26, which becomes 25 in a list of 25.
    int target = std::min(top + selected + delta, count);
    if (target <= rows) {
      new_selected = top > 0 ? target - top : target;
    } else {
      int candidate_row = selected + delta;
      int candidate_top = target - candidate_row;
      if (candidate_row > rows) {
        // Past the last row the page moves by delta and the row stays: top 0, selected 3 and delta
        // 9 give top 9, entry 12. Near the end the page stops full with its last row selected: top
        // 12, selected 10 and delta 9 in 25 entries give top 15, row 10.
        new_top = candidate_top + delta;
        if (rows + new_top >= count && count > rows) {
          new_top = count - rows;
          new_selected = rows;
        }
      } else {
        new_selected = candidate_row;
        new_top = candidate_top;
      }
    }
  } else {
    int candidate_row = selected + delta;
    if (candidate_row >= 1) {
      new_selected = candidate_row;
    } else {
      // Upward, too, the row stays while the page moves: top 12, selected 3 and delta -9 give top
      // 3. A top below 0 means the first entry.
      new_top = top + delta;
      if (new_top < 0) {
        new_top = 0;
        new_selected = 1;
      }
    }
  }
  if (new_selected == selected && new_top == top) return false;
  // The bar goes while selected still holds the old row. Drawing the new page is left to the
  // caller.
  if (IsWindowOpen(list)) {
    ScreenWindowRec* keep = CurrentScreenWindow();
    MakeWindowCurrent(list);
    BarOff(1, selected, 0);
    MakeWindowCurrent(keep);
  }
  selected = new_selected;
  top = new_top;
  return true;
}

std::string ChooseFontFile(FontEditorState& ed) {
  ChooserState st;
  ScreenUnitState& unit = ScreenUnit();
  std::string result;
  // Both colour settings are overwritten for the dialog's windows and put back before the return.
  const uint16_t saved_colours = unit.default_colours, saved_bar = unit.bar_colours;
  st.start_dir = CurrentDirectoryText();
  unit.default_colours = 0x7F70;
  st.dialog = OpenScreenWindow(21, 5, 41, 18, kWinExplode | kWinFrame | kWinShadow | kWinCentredTitle,
                                "Open file");
  WriteScreenTextAt(2, 1, "Name");
  WriteScreenTextAt(2, 4, "File           Date          Size");
  unit.default_colours = 0x1F1F;
  st.name_field = OpenScreenWindow(23, 7, 35, 1, 0, "");
  st.name_field->line_colours = 0x2F1E;
  st.name_field->field_colours = 0x131E;
  unit.default_colours = 0x131F;
  st.path_line = OpenScreenWindow(23, 20, 35, 1, 0, "");
  unit.default_colours = 0x3F30;
  st.list = OpenScreenWindow(23, 10, 35, 10, 0, "");
  st.list->auto_refresh = false;
  unit.bar_colours = 0x4E30;
  st.mask = "*.FNT";
  SetStatusLine(ed.DesktopWindow, MainStatusLine(), false);
  ReadDirectory(st);

  for (bool done = false; !done;) {
    uint8_t cmd = ReadListKey(st, ed);
    if (cmd == 255) {
      // Mouse positions count from 0 and window positions from 1, so the list opened at row 10 is
      // clicked at rows 9 to 18. Row 12 with selected 1 gives delta 3 and selects row 4; a click
      // below a short list ends on its last entry. The rows just above and below the list turn the
      // page.
      int col = ed.mouse_column, row = ed.mouse_row;
      bool in_columns = col >= 23 && col <= 56;
      cmd = kCmdOther;
      if (row == 8 && in_columns) cmd = Moved(st, -(kListRows - 1)) ? kListMoved : kCmdOther;
      else if (row == 19 && in_columns) cmd = Moved(st, kListRows - 1) ? kListMoved : kCmdOther;
      else if (row >= 9 && row <= 18 && in_columns)
        cmd = Moved(st, (row - 8) - st.selected) ? kListMoved : kCmdOther;
      else if (row == 6 && in_columns) cmd = kCmdTab;
      else if (row == 24) {
        if (col >= 1 && col <= 5) cmd = kCmdEnter;
        else if (col >= 18 && col <= 20) cmd = kCmdTab;
        else if (col >= 69 && col <= 71) cmd = kCmdEsc;
      }
    }
    switch (cmd) {
      case kListMoved:
        ShowCurrentPage(st);
        break;
      case kCmdEsc:
        done = true;
        break;
      case kCmdEnter: {
        const ChooserEntryRec* e = SelectedEntry(st);
        // An empty list has nothing to open; this break leaves the switch, and the dialog goes on.
        if (!e) break;
        if (e->attribute == 0x10) {
          if (ChangeDirectory(e->name)) ReadDirectory(st);
          else PlayErrorTune();
        } else {
          result = CutText(PathInCurrentDirectory(e->name));
          done = true;
        }
        break;
      }
      case kCmdTab: {
        MakeWindowCurrent(st.list);
        if (EntryCount(st) > 0) BarOff(1, st.selected, 0);
        RefreshScreenWindow(st.list);
        const ChooserEntryRec* e = SelectedEntry(st);
        // The field starts with the selected file's name, or empty on a directory or an empty
        // list.
        std::string prefill = (e && e->attribute == 0) ? e->name : "";
        SetStatusLine(ed.DesktopWindow,
                      PadVisible("Enter Filename or Path \xB3 ~TAB~ Change inputfield", 68) +
                          "~ESC~ Cancel",
                      false);
        MakeWindowCurrent(st.name_field);
        bool cancelled = false;
        std::string text = EditField(1, 0, 33, prefill, true, cancelled);
        SetStatusLine(ed.DesktopWindow, MainStatusLine(), false);
        if (text.empty() || cancelled) {
          ShowCurrentPage(st);
          break;
        }
        bool wild = text.find_first_of("*?") != std::string::npos;
        bool has_sep = text.find_first_of("\\/") != std::string::npos;
        bool has_colon = text.find(':') != std::string::npos;
        // A plain name ends the dialog without being looked up in the list, and wildcards alone
        // become the mask. Text with a separator or colon is a path to enter: "FONTS\A.FNT" goes
        // into FONTS and lists under the mask "A.FNT" instead of choosing the file.
        if (!wild && !has_sep && !has_colon) {
          result = CutText(PathInCurrentDirectory(text));
          done = true;
        } else if (!has_sep && !has_colon) {
          st.mask = text;
          ReadDirectory(st);
        } else if (EnterTypedDirectory(st, text)) {
          ReadDirectory(st);
        } else {
          PlayErrorTune();
          ShowCurrentPage(st);
        }
        break;
      }
      default:
        break;
    }
  }
  CloseScreenWindow(st.path_line);
  CloseScreenWindow(st.name_field);
  CloseScreenWindow(st.list);
  CloseScreenWindow(st.dialog);
  SetStatusLine(ed.DesktopWindow, unit.saved_status_line, false);
  unit.bar_colours = saved_bar;
  unit.default_colours = saved_colours;
  // This has to follow the building of the result, since PathInCurrentDirectory reads the
  // directory that is current at that moment.
  ChangeDirectory(st.start_dir);
  return result;
}
