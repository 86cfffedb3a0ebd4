/*
 * Turns the codes of a compiled template into text, through the table of routines that
 * InstallTemplateVariables fills. ExpandTemplateCodes removes a code pair and calls its routine,
 * which takes the argument list off the buffer, expands arguments that may hold codes themselves
 * and puts its value at the same place. The list is taken before any early return, since the
 * dispatcher does not remove it once a routine has run. What is shown comes from the context, and
 * where a record is absent there, the routine usually inserts nothing. FREEDWNLD and FILEDESC also
 * record places and lengths in the entry layout.
 */
#include "template/template_variables.h"

#include <algorithm>

#include "foundation/area_records.h"
#include "foundation/dates.h"
#include "foundation/defines.h"
#include "foundation/dos_files.h"
#include "foundation/file_base_state.h"
#include "foundation/file_entry.h"
#include "foundation/list_records.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_numbers.h"
#include "foundation/text_search.h"
#include "foundation/text_words.h"
#include "template/banner_font.h"
#include "template/entry_writer.h"
#include "template/files_bbs_line.h"
#include "template/html_text.h"
#include "template/template_buffer.h"
#include "template/template_expansion.h"
#include "template/template_run_state.h"
#include "template/template_tables.h"

namespace {

using Buf = std::string;

// Without a parsed line the routines get a shared empty record, so they can read its fields with
// no null check and simply insert empty texts. It is static because a reference to it is returned.
const BbsLineTexts& Texts(const TemplateContext& ctx) {
  static const BbsLineTexts kNone;
  return ctx.texts != nullptr ? *ctx.texts : kNone;
}

// For values only: text that still holds code pairs to be expanded has to go in through
// BufInsertString, as VarIf does.
void Put(Buf& buf, std::size_t pos, std::string_view text) { InsertValueText(buf, pos, text); }

// The defines a context reads: the run's, or none.
const DefineList& Defines(const TemplateContext& ctx) {
  static const DefineList kNone;
  return ctx.defines != nullptr ? *ctx.defines : kNone;
}

// --- IF, VAR and the text routines ---------------------------------------------------------

std::string IfOperand(const std::string& raw, const TemplateContext& ctx, uint8_t context) {
  // The codes go first and the %name% references second, so a reference that a variable's text
  // brings in is resolved as well. The operand mode makes LISTTYP give its keyword and FILEDESC
  // the word True instead of their written text.
  std::string text = ExpandArgString(raw, ctx, context, kExpandIfOperand);
  ExpandVariable(Defines(ctx), text);
  return text;
}

// Compares as numbers when both operands are numbers, else as text. The operator codes are the
// places in IfOperatorNames: 0 EQ, 1 NE, 2 LS, 3 LE, 4 GT, 5 GE, 6 OR, 7 AND, 8 IN.
bool IfResult(uint8_t op, const std::string& a, const std::string& b) {
  // The default of -1 serves as the sign for "not a number" throughout this function.
  const int32_t na = StrToIntDef(a, -1);
  int32_t nb = StrToIntDef(b, -1);
  // IN with a single number as its right operand means the range from 0 to that number: 3 IN 5
  // tests 0 <= 3 <= 5 and holds.
  int32_t low = 0, high = nb;
  if (op == 8 && b.find("..") != std::string::npos) {
    std::string spaced = b;
    // The first ".." becomes a blank so that the bounds can be cut off as two words: "1..10" turns
    // into "1 10", giving low 1 and high 10. Both calls share pos, which carries the second one on
    // to the second word.
    spaced.replace(spaced.find(".."), 2, " ");
    int pos = 1;
    low = StrToIntDef(CutWordUpper(spaced, pos), -1);
    high = StrToIntDef(CutWordUpper(spaced, pos), -1);
    // The whole range text is no number by itself, so nb is set by hand: 0 lets the numeric branch
    // be taken, -1 sends a range with an unusable bound to the text comparison.
    nb = low != -1 && high != -1 ? 0 : -1;
  }
  const bool numbers = na != -1 && nb != -1 && (op != 8 || (low != -1 && high != -1));
  if (numbers) {
    switch (op) {
      case 0: return na == nb;
      case 1: return na != nb;
      case 2: return na < nb;
      case 3: return na <= nb;
      case 4: return na > nb;
      case 5: return na >= nb;
      case 6: return na > 0 || nb > 0;
      case 7: return na > 0 && nb > 0;
      // The bounds may stand in either order: 5 IN 10..1 is tested as 5 >= 1 and 5 <= 10.
      case 8: return low <= high ? (na >= low && na <= high) : (na >= high && na <= low);
      default: return false;
    }
  }
  // A comparison byte by byte, in which case matters and digits have no value as numbers: "B10"
  // comes before "B9", because the character 1 comes before 9.
  const int c = a.compare(b);
  switch (op) {
    case 0: return c == 0;
    case 1: return c != 0;
    case 2: return c < 0;
    case 3: return c <= 0;
    case 4: return c > 0;
    case 5: return c >= 0;
    case 6: return !a.empty() || !b.empty();
    case 7: return !a.empty() && !b.empty();
    case 8: return MatchPattern(b, a, "", false);
    default: return false;  // no operator word: the ELSE part
  }
}

// Inserts the chosen part still compiled, so the dispatcher finds and expands its codes
// afterwards, a nested IF included. The other part is dropped unexpanded: a VAR in it sets
// nothing.
void VarIf(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  // The reads must follow the order in which the list was compiled: the operator byte, the two
  // operands, THEN, ELSE. Each read goes on where the last one stopped.
  const uint8_t op = args.ReadArgByte();
  const std::string a = args.ReadGroupString();
  const std::string b = args.ReadGroupString();
  const std::string then_part = args.ReadGroupString();
  const std::string else_part = args.ReadGroupString();
  const bool result = IfResult(op, IfOperand(a, ctx, context), IfOperand(b, ctx, context));
  BufInsertString(buf, pos, result ? then_part : else_part);
}

// True when at least one character stands between the first two percent signs. "%A%" is a
// reference; "%%" and a lone "%" are not, nor is "%%A%", since only the first two signs are looked
// at.
bool HoldsVariableReference(const std::string& name) {
  const std::size_t open = name.find('%');
  return open != std::string::npos && name.find('%', open + 1) != std::string::npos &&
         name.find('%', open + 1) > open + 1;
}

// One variable with two uses, told apart by the expanded name: a plain name stores the value, a
// name holding a %reference% shows what it stands for. IF is code 0 and is expanded before VAR, so
// a define set here comes too late for an IF that stood beside it in the same text; a VAR further
// right does see it.
void VarVar(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  std::string name = ExpandArgString(args.ReadGroupString(), ctx, context, kExpandParam);
  const std::string value_raw = args.ReadGroupString();
  if (!HoldsVariableReference(name)) {
    // Expanded only when it is going to be stored, so the codes of a value have no effect when the
    // variable just shows a define.
    const std::string value = ExpandArgString(value_raw, ctx, context, kExpandParam);
    if (ctx.defines != nullptr) SetDefine(*ctx.defines, name, value);
    return;
  }
  // ExpandVariable replaces the reference inside name itself; when it reports no replacement,
  // nothing is shown, not even the reference.
  if (ExpandVariable(Defines(ctx), name)) Put(buf, pos, name);
}

void VarArgLen(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  Put(buf, pos, std::to_string(ExpandArgString(args.ReadGroupString(), ctx, context, kExpandParam).size()));
}

// Cuts, pads and aligns a text to a width. The four arguments are first read in their compiled
// order, and only then are the text and the width expanded.
void VarAdjust(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  const std::string text_raw = args.ReadGroupString();
  const char align = static_cast<char>(args.ReadArgByte());
  const std::string width_raw = args.ReadGroupString();
  const char cut = static_cast<char>(args.ReadArgByte());
  std::string text = ExpandArgString(text_raw, ctx, context, kExpandParam);
  // A width that is not a number counts as 0, so with the cut option T nothing of a plain text is
  // left.
  int width = StrToIntDef(ExpandArgString(width_raw, ctx, context, kExpandText), 0);
  // Each such three-byte sequence in the text widens the field by 4: a width of 10 with one
  // sequence becomes 14. This has to come before the cut and the padding, which both use the final
  // width.
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '\x16' && text[i + 1] == '\x01' && text[i + 2] == '\x10') width += 4;
  if (cut == 'T' && width >= 0 && text.size() > static_cast<std::size_t>(width))
    text.resize(static_cast<std::size_t>(width));
  if (align == 'L') text = PadStr(text, width, 0);
  else if (align == 'C') text = CenterStr(text, width);
  else if (align == 'R') text = PadStr(text, width, 1);
  // An HTML page folds runs of blanks into one, which would undo the alignment. The blanks are
  // replaced only after the padding, so that each still counts as one column and not as the six
  // characters of its entity.
  if (ctx.output.html) {
    std::string out;
    for (char c : text) {
      if (c == ' ')
        out += "&nbsp;";
      else
        out += c;
    }
    text = CutText(out);
  }
  Put(buf, pos, text);
}

// Gives the chosen parts of a path, in the fixed order drive, directory, name, extension.
void VarSplit(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  const std::string path = ExpandArgString(args.ReadGroupString(), ctx, context, kExpandText);
  char sel[4];
  // Four bytes are read whatever was chosen, one place for each part. A part is chosen when its
  // own letter stands in its own place.
  for (char& c : sel) c = static_cast<char>(args.ReadArgByte());
  std::string dir, name, ext, drive;
  SplitFileName(path, dir, name, ext);
  // SplitFileName leaves the drive in the directory, so it is split off here: "C:\FILES\" becomes
  // drive "C:" and directory "\FILES\".
  if (dir.size() >= 2 && dir[1] == ':') {
    drive = dir.substr(0, 2);
    dir.erase(0, 2);
  }
  std::string text;
  if (sel[0] == 'D') text += drive;
  if (sel[1] == 'P') text += dir;
  if (sel[2] == 'N') text += name;
  if (sel[3] == 'E') text += ext;
  Put(buf, pos, CutText(text));
}

// The kind is taken as written; only the text is expanded.
void VarMap(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  const std::string text = ExpandArgString(args.ReadGroupString(), ctx, context, kExpandText);
  const std::string kind = args.ReadGroupString();
  Put(buf, pos, MapPathText(text, kind, ctx.output.html, ctx.settings));
}

// The argument must be expanded here and not left to the dispatcher: HTML is code 6, so an
// AREADESC in its argument, code 19, has not had its turn yet, and Put would turn its code byte
// into a blank.
void VarHtml(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  Put(buf, pos, HtmlEscapeText(ExpandArgString(args.ReadGroupString(), ctx, context, kExpandText),
                               ctx.output.html));
}

// Changes the path for HTML output only; elsewhere it goes in as it is, whatever the option.
void VarUnixStyle(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  std::string path = ExpandArgString(args.ReadGroupString(), ctx, context, kExpandText);
  const std::string option = args.ReadGroupString();
  if (ctx.output.html) {
    for (char& c : path)
      if (c == '\\') c = '/';
    if (option == "LOCASE") path = LowerCaseStr(path);
  }
  Put(buf, pos, path);
}

// Copies part of a text, counted from 1: "ABCDEF" with start 3 and count 2 gives from = 2 and so
// "CD".
void VarCopy(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  const std::string text = ExpandArgString(args.ReadGroupString(), ctx, context, kExpandParam);
  int32_t start = StrToIntDef(ExpandArgString(args.ReadGroupString(), ctx, context, kExpandText), -1);
  int32_t count = StrToIntDef(ExpandArgString(args.ReadGroupString(), ctx, context, kExpandText), -1);
  // A missing, invalid or too small start means the first character, and a count that is missing,
  // invalid or not above 0 means everything up to the end.
  if (start < 1) start = 1;
  if (count <= 0) count = static_cast<int32_t>(text.size());
  const auto from = static_cast<std::size_t>(start - 1);
  // substr shortens a count that runs past the end but throws when the start lies beyond it, hence
  // the test.
  Put(buf, pos, from < text.size() ? text.substr(from, static_cast<std::size_t>(count)) : "");
}

// --- List, area and division --------------------------------------------------------------

void VarListTyp(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t mode) {
  const ListRec* list = ctx.output.list;
  if (list == nullptr) return;
  // Written text shows the list's title, while an IF compares with a fixed keyword, so a condition
  // does not depend on how a list is titled.
  if (mode != kExpandIfOperand) {
    Put(buf, pos, list->title);
    return;
  }
  // Indexed by the list type. Types 7 and 8 answer ALL and NEW like types 0 and 1, so one
  // condition covers both.
  static const char* const kWords[] = {"ALL", "NEW", "PART", "REPORT", "ORPHAN",
                                       "ANNOUNCE", "DUPE", "ALL", "NEW"};
  if (list->type < 9) Put(buf, pos, kWords[list->type]);
}

void VarFileBbs(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  const std::string option = args.ReadGroupString();
  const AreaRec* area = ctx.where.area;
  if (area == nullptr) return;
  // An area with no list file of its own gets FILES.BBS in its download directory. No separator is
  // added, so the directory has to end with one.
  std::string path = area->list_file.empty() ? area->download_dir + "FILES.BBS" : area->list_file;
  // An HTML page keeps the directory and name and changes only the extension: "C:\A\FILES.BBS"
  // becomes "C:\A\FILES.HTM".
  if (ctx.output.html) {
    std::string dir, name, ext;
    SplitFileName(path, dir, name, ext);
    path = dir + name + ".HTM";
  }
  // Done last so that the added extension is put in lower case too.
  if (option == "LOCASE") path = LowerCaseStr(path);
  Put(buf, pos, CutText(path));
}

// The context picks the source. In the two duplicate contexts a missing record gives nothing and
// does not fall back to the area; the other contexts end at the area's download directory.
void VarFilePath(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  const TemplateContext& run = ctx;
  if (context == kCtxDupeFirst) {
    if (run.dupe_first) Put(buf, pos, run.dupe_first->directory);
  } else if (context == kCtxDupeOther) {
    if (run.dupe_current) Put(buf, pos, run.dupe_current->directory);
  } else if (context == kCtxBbsEntry && !Texts(ctx).path_text.empty()) {
    // The path of the entry being written; a header or footer never shows the path of an
    // entry written before it.
    Put(buf, pos, Texts(ctx).path_text);
  } else if (ctx.where.area != nullptr) {
    Put(buf, pos, ctx.where.area->download_dir);
  }
}

void VarFileName(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  PutFileName(buf, pos, ctx, context, args.ReadGroupString());
}

// The file whose date and size FILEDATE, FILESIZE and FLAGS show, or false.
bool FileOfContext(const TemplateContext& ctx, uint8_t context, int32_t& size, uint32_t& stamp) {
  // A duplicate context without its record falls through to false, since the second test accepts
  // only the two entry contexts. On false, size and stamp are left untouched.
  const TemplateContext& run = ctx;
  const DupeItemView* dupe = context == kCtxDupeFirst   ? run.dupe_first
                             : context == kCtxDupeOther ? run.dupe_current
                                                        : nullptr;
  if (dupe != nullptr) {
    size = dupe->size;
    stamp = dupe->stamp;
    return true;
  }
  if ((context == kCtxListEntry || context == kCtxBbsEntry) && run.entry) {
    size = run.entry->size;
    stamp = run.entry->stamp;
    return true;
  }
  return false;
}

// Restricts only context 3: there the area type must ask for dates, or the output must be HTML or
// an ftp index. The table of contexts in the dispatcher has already ruled on the rest.
bool DateAndSizeShown(const TemplateContext& ctx, uint8_t context) {
  if (context != kCtxBbsEntry) return true;
  const AreaRec* area = ctx.where.area;
  return (area != nullptr && (area->type & kAreaTypeDateList)) || ctx.output.html ||
         ctx.output.ftp_index;
}

void VarFileDate(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  int32_t size = 0;
  uint32_t stamp = 0;
  if (!DateAndSizeShown(ctx, context) || !FileOfContext(ctx, context, size, stamp)) return;
  // False only for an entry of a list whose days is not 0: a list with days 7 passes false to the
  // formatter, one with days 0 passes true.
  bool mark = true;
  if (context == kCtxListEntry) mark = ctx.output.list == nullptr || ctx.output.list->days == 0;
  Put(buf, pos, FormatPackedDate(ctx.settings, stamp, args.args, mark, ctx.output.html));
}

void VarFileSize(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  const ArgReader args = TakeArgList(buf, pos);
  PutFileSize(buf, pos, ctx, context, args.args);
}

void VarFreeDwnld(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  const std::string& text = Texts(ctx).free_download;
  // Recorded even when the text is empty, so a length of 0 replaces one left in the layout by an
  // earlier entry.
  if (ctx.layout != nullptr) ctx.layout->free_download_length = text.size();
  Put(buf, pos, text);
}

void VarDlCounter(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  Put(buf, pos, Texts(ctx).dl_counter);
}

void VarAreaName(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) { Put(buf, pos, GetAreaFullTag(ctx.where.area, ctx.where.division)); }
void VarAreaTag(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  if (ctx.where.area) Put(buf, pos, ctx.where.area->tag);
}
void VarAreaDesc(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  if (ctx.where.area) Put(buf, pos, ctx.where.area->description);
}
void VarAreaAcs(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  if (ctx.where.area)
    Put(buf, pos, TranslateUserLevel(ctx.settings.user_level_list, ctx.where.area->access, ctx.where.area->second_access, ctx.where.area, ctx.where.division));
}

// A primary number of -1 means that there is none: -1 and 2 show 2, while 3 and 2 show 3.
void VarCurNumber(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  const TemplateContext& run = ctx;
  Put(buf, pos, std::to_string(run.output.list_part_primary == -1 ? run.output.list_part_secondary
                                                           : run.output.list_part_primary));
}

void VarGroupTag(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  const std::string option = args.ReadGroupString();
  if (ctx.where.division == nullptr) return;
  std::string tag = ctx.where.division->tag;
  // LAST keeps what follows the last dot, "A.B.C" giving "C"; a tag without a dot stays whole.
  if (option == "LAST") {
    const std::size_t dot = tag.rfind('.');
    if (dot != std::string::npos) tag.erase(0, dot + 1);
  }
  Put(buf, pos, tag);
}
void VarGroupDesc(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  if (ctx.where.division) Put(buf, pos, ctx.where.division->title);
}
// The levels are those of the division itself, though the current area is handed on for the
// translation too.
void VarGroupAcs(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  if (ctx.where.division)
    Put(buf, pos, TranslateUserLevel(ctx.settings.user_level_list, ctx.where.division->access, ctx.where.division->second_access, ctx.where.area,
                                     ctx.where.division));
}

// --- Totals ---------------------------------------------------------------------------------

ListStatsView BbsTotalsView(const TemplateContext& ctx) {
  // With no totals record the view holds zeros, so FILES in an area header shows 0 and does not
  // vanish. areas stays 0 in either case.
  static const AreaBbsTotalsRec kNone;
  const AreaBbsTotalsRec& totals = ctx.bbs_totals != nullptr ? *ctx.bbs_totals : kNone;
  ListStatsView view;
  view.files = static_cast<int32_t>(totals.file_count);
  view.bytes = static_cast<double>(totals.bytes);
  view.newest_name = totals.newest_name;
  view.newest_size = totals.newest_size;
  view.newest_date = totals.newest_stamp;
  return view;
}

// The totals that FILES, BYTES and the NEWF variables show in a context; false when there is
// no record to show (no list, no statistics record).
bool TotalsOfContext(const TemplateContext& ctx, uint8_t context, ListStatsView& view) {
  const TemplateContext& run = ctx;
  // Stands before the test for a list because these totals belong to the area's own output, which
  // needs none. Context 5 serves two purposes, and per_area_footer tells a per-area footer from a
  // title or footer in an output list.
  if (context == kCtxAreaHeader || (context == kCtxGroupTitle && run.output.per_area_footer)) {
    view = BbsTotalsView(ctx);
    return true;
  }
  const ListRec* list = ctx.output.list;
  if (list == nullptr) return false;
  // The wider the text, the wider the record: the report shows the whole list, contexts 5 and 8
  // the current area and context 7 the current division. A callback that is null or finds no
  // record leaves the variable without text.
  switch (context) {
    case kCtxReport:
      view.files = list->stats.files;
      view.bytes = list->stats.bytes;
      view.newest_name = list->stats.newest_name;
      view.newest_size = list->stats.newest_size;
      view.newest_date = list->stats.newest_date;
      return true;
    case kCtxGroupTitle:
    case kCtxGroupEntry:
      return run.area_stats != nullptr && run.area_stats(*list, view);
    case kCtxGroupBody:
      return run.division_stats != nullptr && run.division_stats(*list, view);
    default:
      return false;
  }
}

void VarFiles(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ListStatsView view;
  if (TotalsOfContext(ctx, context, view)) Put(buf, pos, std::to_string(view.files));
}

// The total is a double because a byte count soon passes the 2,147,483,647 of an int32_t, while a
// double holds whole numbers exactly up to 2 to the power of 53.
void VarBytes(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  ListStatsView view;
  if (TotalsOfContext(ctx, context, view)) Put(buf, pos, FormatRealPicture(view.bytes, args.args));
}

// Only a group body counts the areas of its division; the other contexts show the number for the
// whole list. It does not use TotalsOfContext, whose report and BBS views leave areas at 0.
void VarAreas(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  const ListRec* list = ctx.output.list;
  if (list == nullptr) return;
  if (context == kCtxGroupBody) {
    ListStatsView view;
    if (ctx.division_stats && ctx.division_stats(*list, view))
      Put(buf, pos, std::to_string(view.areas));
    return;
  }
  Put(buf, pos, std::to_string(list->stats.areas_with_hits));
}

void VarGroups(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  if (ctx.output.list) Put(buf, pos, std::to_string(ctx.output.list->stats.count));
}

void VarNewFName(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ListStatsView view;
  if (TotalsOfContext(ctx, context, view)) Put(buf, pos, HtmlEscapeName(view.newest_name, ctx.output.html));
}
void VarNewFSize(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  ListStatsView view;
  if (TotalsOfContext(ctx, context, view))
    Put(buf, pos, FormatRealPicture(static_cast<double>(view.newest_size), args.args));
}
void VarNewFDate(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  ListStatsView view;
  if (TotalsOfContext(ctx, context, view))
    Put(buf, pos,
        FormatPackedDate(ctx.settings, view.newest_date, args.args, false, ctx.output.html));
}

// --- Texts of the run -----------------------------------------------------------------------

void VarOffline(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) { Put(buf, pos, ctx.settings.offline_text); }
void VarCrLf(Buf& buf, std::size_t pos, const TemplateContext&, uint8_t, uint8_t) { BufInsertString(buf, pos, "\r\n"); }

// Time and date come from the start of the run, not from the clock, so titles written early and
// late in a run agree.
void VarTime(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  Put(buf, pos, FormatTimePicture(args.args, ctx.run_start_stamp));
}
void VarDay(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  // The remainder keeps the index within the seven day names.
  Put(buf, pos, ctx.settings.day_names[ctx.today_weekday % 7]);
}
void VarDate(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  Put(buf, pos,
      FormatPackedDate(ctx.settings, ctx.run_start_stamp, args.args, false, ctx.output.html));
}

// Shows the mark of one file where a file is being written, and the legend of the marks anywhere
// else.
void VarFlags(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  int32_t size = 0;
  uint32_t stamp = 0;
  const bool entry = context == kCtxListEntry || context == kCtxBbsEntry ||
                     context == kCtxDupeFirst || context == kCtxDupeOther;
  // Returns even when no file is found, so a legend cannot appear in the middle of an entry.
  if (entry) {
    if (FileOfContext(ctx, context, size, stamp)) Put(buf, pos, NewFileMark(ctx.settings, stamp));
    return;
  }
  Put(buf, pos, FormatNewMarksLegend(ctx.settings.flag_char_list, args.args));
}

void VarNewFDays(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  if (ctx.output.list) Put(buf, pos, std::to_string(ctx.output.list->days));
}
void VarProgName(Buf& buf, std::size_t pos, const TemplateContext&, uint8_t, uint8_t) { Put(buf, pos, kProgramNameText); }

void VarShortDesc(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t) {
  Put(buf, pos, HtmlEscapeText(Texts(ctx).short_desc, ctx.output.html));
}

// Inserts no description: in written text it only notes where one belongs, and for an IF or a text
// parameter it answers whether there is one.
void VarFileDesc(Buf& buf, std::size_t pos, const TemplateContext& ctx, uint8_t, uint8_t mode) {
  ArgReader args = TakeArgList(buf, pos);
  if (ctx.layout == nullptr) return;  // no entry is being laid out
  if (mode != kExpandText) {
    if (ctx.layout->has_description) Put(buf, pos, "True");
    return;
  }
  // FILEDESC has the highest code, 42, so the dispatcher reaches it after the other variables, and
  // none of them can shift the text in front of the noted place afterwards.
  MarkFileDescPlace(buf, pos, ctx, FileDescPrefix(std::move(args.args)));
}

}  // namespace

// Two ways lead to the same text: in the middle of the buffer the name is built and inserted, at
// its end it is appended directly. A change to the filling, escaping or cleaning has to be made in
// both.
void PutFileName(std::string& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context,
                 std::string_view option) {
  const TemplateContext& run = ctx;
  // Only a view, so the record it is taken from must stay unchanged until the name is in the
  // buffer. In a context without a file it stays empty, and filling then gives a column of blanks.
  std::string_view name;
  if (context == kCtxDupeFirst && run.dupe_first) name = run.dupe_first->name;
  else if (context == kCtxDupeOther && run.dupe_current) name = run.dupe_current->name;
  else if (context == kCtxListEntry || context == kCtxBbsEntry) name = Texts(ctx).name_column;
  const bool html = ctx.output.html;
  const bool fill = !(option == "NOFILL" || html);
  // The stored name column can carry its own trailing blanks, which would otherwise remain in
  // spite of NOFILL.
  if (!fill) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  }
  if (pos < buf.size()) {
    const std::string filled = fill ? PadStr(name, ctx.output.file_name_width, 0)
                                    : std::string(name);
    Put(buf, pos, html ? HtmlEscapeName(filled, true) : filled);
    return;
  }
  // At the end of the text (where an entry line's pieces put it): appended as it is made,
  // with no copy of the name in between.
  const std::size_t start = buf.size();
  if (html) {
    AppendHtmlEscapedName(buf, name);
  } else {
    buf.append(name);
    // With a width of 12, "A.ZIP" gets 12 - 5 = 7 blanks. A name of full width or longer gets
    // none; the test also keeps the unsigned subtraction from wrapping round.
    const std::size_t width = std::min<std::size_t>(ctx.output.file_name_width, kMaxText);
    if (fill && name.size() < width) buf.append(width - name.size(), ' ');
  }
  // A code byte of the value is no code (as Put cleans what it inserts).
  for (std::size_t k = buf.find(kCodeByte, start); k != std::string::npos;
       k = buf.find(kCodeByte, k + 1))
    buf[k] = ' ';
}

// Takes the picture as an argument and leaves the buffer's argument list alone, so the caller must
// have removed it.
void PutFileSize(std::string& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context,
                 std::string_view picture) {
  int32_t size = 0;
  uint32_t stamp = 0;
  if (!DateAndSizeShown(ctx, context) || !FileOfContext(ctx, context, size, stamp)) return;
  Put(buf, pos, FormatLongPicture(size, picture));
}

// The prefix is the fifth item of the list. The two numbers and two texts in front of it are read
// only to get past them, so these calls must match the layout of the compiled list.
std::string FileDescPrefix(std::string args) {
  ArgReader reader;
  reader.args = std::move(args);
  reader.ReadHex4();
  reader.ReadHex4();
  reader.ReadGroupString();
  reader.ReadGroupString();
  return reader.ReadGroupString();
}

// Needs a layout in the context, as it is used without a test; VarFileDesc returns earlier when
// there is none.
void MarkFileDescPlace(std::string_view buf, std::size_t pos, const TemplateContext& ctx,
                       std::string_view prefix) {
  EntryWriterState& writer = *ctx.layout;
  writer.prefix.assign(prefix);
  writer.desc_pos = pos;
  // Stays 0 for HTML, where the place within the line is not worked out.
  writer.line_start = 0;
  if (!ctx.output.html) {
    // Behind the last line break in front of it (searched byte by byte from the right: a
    // search for either of two bytes would call the library once per byte).
    std::size_t start = pos;
    while (start > 0 && buf[start - 1] != '\r' && buf[start - 1] != '\n') --start;
    // In "ab", CR, LF, "cd" with pos 6 the search stops behind the LF at 4, so two characters
    // stand before the description on its line. With no line break it runs down to 0.
    writer.line_start = start;
  }
}

// The first record whose limit covers the file wins, so the order of the list matters: with limits
// 7 and 30 in that order, a file 3 days old gets the marker of 7; the other way round it gets that
// of 30. The blank keeps a column in place for files without a mark.
std::string NewFileMark(const Settings& settings, uint32_t stamp) {
  for (const FlagCharRec& rec : settings.flag_char_list)
    if (IsWithinDays(stamp, rec.day_limit, true, settings.start_unix_time)) return rec.marker;
  return " ";
}

// Has to run before the first expansion: until then the table holds null pointers, and the
// dispatcher silently drops each variable with its arguments.
void InstallTemplateVariables() {
  // The place in this table is the variable's code, so the order must follow TemplateVarCode
  // exactly. The compiler would not notice two routines swapped, since they share one type.
  static const TemplateVarHandler kHandlers[kTemplateVarCount] = {
      VarIf,        VarVar,       VarArgLen,   VarAdjust,    VarSplit,     VarMap,
      VarHtml,      VarUnixStyle, VarCopy,     VarListTyp,   VarFileBbs,   VarFilePath,
      VarFileName,  VarFileDate,  VarFileSize, VarFreeDwnld, VarDlCounter, VarAreaName,
      VarAreaTag,   VarAreaDesc,  VarAreaAcs,  VarCurNumber, VarGroupTag,  VarGroupDesc,
      VarGroupAcs,  VarFiles,     VarBytes,    VarAreas,     VarGroups,    VarNewFName,
      VarNewFSize,  VarNewFDate,  VarOffline,  VarCrLf,      VarTime,      VarDay,
      VarDate,      VarFlags,     VarNewFDays, VarProgName,  ExpandFontStr,   VarShortDesc,
      VarFileDesc};
  for (int code = 0; code < kTemplateVarCount; ++code) TemplateVarHandlers[code] = kHandlers[code];
}
