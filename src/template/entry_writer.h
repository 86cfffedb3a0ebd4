// The file entry writer: template parts and file entries written into list files, with the
// layout of the description at the place of FILEDESC (re-indent, cut, re-flow, HTML).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/dos_files.h"
#include "template/entry_line.h"
#include "template/files_bbs_line.h"
#include "template/template_context.h"

struct TemplateRec;
struct FileEntryRec;

// What the expansion of one entry line leaves for the layout of its description (FILEDESC and
// FREEDWNLD set it while the line is expanded).
struct EntryWriterState {
  std::size_t desc_pos = std::string::npos;  // where FILEDESC stood; npos when it did not
  std::size_t line_start = 0;     // start of the output line that holds it (0 in HTML output)
  bool has_description = false;   // the description does not start with a line break
  std::string prefix;             // the prefix parameter of FILEDESC
  std::size_t free_download_length = 0;  // length of the text FREEDWNLD inserted
};

// The FILEDESC settings of the template's entry line (defaults without one); date_picture gets
// the upper-cased compiled picture of its FILEDATE (empty without one). Read from the line as
// it was compiled.
FileDescSettings ReadFileDescSettings(const TemplateRec* templ, std::string& date_picture);

// Whether the template has the part: 1 to 3 the entry line, any other value the body.
bool TemplateHasPart(const TemplateRec* templ, int part);
// Writes a part (the entry line for parts 2 and 3, else the body) expanded in the context.
int WriteTemplatePart(DosFile& file, const TemplateRec* templ, uint8_t context, int part,
                      const TemplateContext& ctx);
// WriteTemplatePart of the entry line for line after line (the dupe list): the line is expanded
// from its compiled pieces (compiled into `own` when it changed after the template was) into
// `out`, which keeps its room from one call to the next.
int WriteEntryLinePart(DosFile& file, const TemplateRec* templ, uint8_t context,
                       const TemplateContext& ctx, CompiledEntryLine& own, std::string& out);

// What WriteFileEntry did.
struct EntryWriteResult {
  int written = 0;             // the result of the write, 0 when nothing was written
  uint32_t desc_length = 0;    // length of the laid-out entry text (name column and description)
  std::string text;            // that text, as written
  bool format_error = false;   // the entry could not be parsed
  bool left_out = false;       // an offline file of a REMOVEOFFLINE area
};

// Writes one entry (its entry line and continuation lines in `entry`) through the template's
// entry line, or the default one. bbs_min_indent: the smallest continuation indent the list
// reader found, or -1; bbs_column: the FILEDESC column of the area's BBSHEADER template.
// for_bbs: FILES.BBS-type output (context 3) rather than an output list (context 2). The
// entry's file, area, division and output are those of `ctx`.
EntryWriteResult WriteFileEntry(DosFile& file, std::string entry, const TemplateRec* templ,
                                int bbs_min_indent, int bbs_column, bool for_bbs,
                                const TemplateContext& ctx);
// What WriteFileEntry does short of the write: the entry laid out in `text` (empty when nothing
// is to be written), `written` left 0. For a caller that gathers a whole list before it writes.
EntryWriteResult LayOutFileEntry(std::string entry, const TemplateRec* templ, int bbs_min_indent,
                                 int bbs_column, bool for_bbs, const TemplateContext& ctx);

// A line of a description: its start, its line break (the text's end for the last line) and
// the length of its indentation (0 for the first line).
struct DescriptionLine {
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t indent = 0;
};

// What the layout of one entry after another works in: the buffers keep their room from one
// entry to the next.
struct EntryLayoutBuffers {
  std::string entry;          // the entry's text as parsed
  std::string line;           // the expanded entry line; then the laid-out entry
  std::string desc;           // the description
  std::string work;           // what a step builds its text in
  BbsLineTexts texts;         // the parse of the entry
  CompiledEntryLine own_line;  // a line compiled for one entry (the default with its fields)
  std::vector<DescriptionLine> lines;  // the description's lines, as its first pass sees them
  std::string check_line;     // a laid-out entry line parsed again, with the parse's texts
  BbsLineTexts check_texts;
};

// LayOutFileEntry in reused buffers: the laid-out entry is left in buffers.line (empty when
// nothing is to be written) and `text` of the result stays empty.
EntryWriteResult LayOutFileEntry(std::string_view entry, const TemplateRec* templ,
                                 int bbs_min_indent, int bbs_column, bool for_bbs,
                                 const TemplateContext& ctx, EntryLayoutBuffers& buffers);
// WriteFileEntry in reused buffers; `text` of the result stays empty (the written text is in
// buffers.line).
EntryWriteResult WriteFileEntry(DosFile& file, std::string_view entry, const TemplateRec* templ,
                                int bbs_min_indent, int bbs_column, bool for_bbs,
                                const TemplateContext& ctx, EntryLayoutBuffers& buffers);

// Re-indents the continuation lines of the description that starts at `start`, so that the
// least indented one starts at `column`.
void ReindentContinuationLines(std::string& buf, std::size_t start, int column);

// The shape of an imported description (FILE_ID.DIZ): trailing TAB, CR, LF, 1Ah and blanks
// cut; when not empty a final CR LF, leading empty lines gone, CR LF line ends, continuation
// lines from column 0.
void NormaliseImportedText(std::string& text);

// Joins the description of an entry into one line of at most `limit` characters.
void JoinDescriptionLines(std::string& buf, std::size_t limit, const Settings& settings);
// What the join works in; a caller that joins one entry after another keeps them, so that they
// keep their room.
struct JoinBuffers {
  std::string work;    // the entry made plain, then joined
  BbsLineTexts texts;  // the parse of its entry line
  // The bytes that show and those that count with the NOFILTERCHARS of `tables_for`; whether
  // those add no byte below 80h.
  std::string tables_for;
  std::array<bool, 256> shows{};
  std::array<bool, 256> counted{};
  bool low_fixed = true;
  // Where the joined description starts in the joined text (behind its head); npos when the
  // text was left as it was.
  std::size_t desc = std::string::npos;
};
// JoinDescriptionLines in reused buffers.
void JoinDescriptionLines(std::string& buf, std::size_t limit, const Settings& settings,
                          JoinBuffers& buffers);

// The one-line description of an entry written back into the description store: in place when
// the joined text is not longer than the old one, else appended, with the entry's offset and
// length set anew. Returns the joined text.
std::string WriteJoinedDescription(FileEntryRec& entry, std::size_t limit,
                                   const Settings& settings);

// The HTML form of a description: separator runs and characters HTML cannot show gone, entities,
// HTMLREPLACE, one line ending in CR LF.
void FormatHtmlDescription(std::string& text, const Settings& settings);
// Writes a comment run into an HTML list through the HTML description rules.
int WriteHtmlCommentRun(DosFile& file, std::string text, const Settings& settings);

// The laid-out entries of one area, kept for the outputs that lay them out alike: the same
// entry line, expanded for the same kind of output with the same new-file mark and name column.
// A line whose expansion depends on the list being written or on the defines is never shared.
// The area's HTML page takes the entries of an HTML list where its line gives the same text in
// both (see CompiledEntryLine). Texts are kept up to `byte_limit` bytes; past it an entry is
// laid out again for each output.
struct SharedEntryLayouts {
  struct Kept {
    uint32_t store_offset = 0;  // the description the text was laid out from
    uint32_t length = 0;
    std::string text;           // the laid-out entry; empty when nothing is written
  };
  struct Form {
    std::string line;      // the compiled entry line
    bool html = false;
    bool new_mark = false;  // FILEDATE marks new files
    uint16_t name_width = 0;  // the width of the name column
    int outputs = 0;        // the outputs that lay entries out through it
    std::unordered_map<const FileEntryRec*, Kept> kept;
  };
  std::vector<Form> forms;
  std::size_t bytes = 0;
  std::size_t byte_limit = std::size_t{8} << 20;
  EntryLayoutBuffers buffers;  // the layout of every output of the area works in these
};

// The form of an output list's entries laid out through the entry line of `templ` in the
// context (its output and list), counted as one more output of it; -1 when they cannot be
// shared.
int CountSharedEntryForm(SharedEntryLayouts& shared, const TemplateRec* templ,
                         const TemplateContext& ctx);
// The form of an output list's entries, when at least two outputs lay them out through it;
// else -1.
int SharedEntryForm(const SharedEntryLayouts& shared, const TemplateRec* templ,
                    const TemplateContext& ctx);
// WriteFileEntry for an output list (not FILES.BBS-type) through a form: the entry's kept text
// when there is one, else the entry laid out from the text `read_text` reads for it (into the
// string it is given, which keeps its room from one entry to the next), and kept. `form` -1
// lays it out without keeping it.
EntryWriteResult WriteSharedFileEntry(DosFile& file, const FileEntryRec& entry,
                                      void (*read_text)(const FileEntryRec&, std::string&),
                                      const TemplateRec* templ, int bbs_min_indent,
                                      int bbs_column, const TemplateContext& ctx,
                                      SharedEntryLayouts& shared, int form);

// The form of the area's HTML page (laid out in the context `page`), counted as one more output
// of it, when its entries come out as those of an HTML list through the same line; else -1.
int CountSharedPageForm(SharedEntryLayouts& shared, const TemplateRec* templ,
                        const TemplateContext& page);
// The form of the area's HTML page when an HTML list lays its entries out alike; else -1.
int SharedPageForm(const SharedEntryLayouts& shared, const TemplateRec* templ,
                   const TemplateContext& page);
// WriteFileEntry of an entry of the area's HTML page (FILES.BBS-type output) whose text is the
// one the lists read for it: the text an HTML list laid out for it through the form when there
// is one, else the entry laid out in `buffers`. An entry that a page could leave out where a
// list does not (an offline file) is always laid out.
EntryWriteResult WritePageEntry(DosFile& file, const FileEntryRec& entry, std::string_view text,
                                const TemplateRec* templ, int bbs_min_indent, int bbs_column,
                                const TemplateContext& ctx, const SharedEntryLayouts& shared,
                                int form, EntryLayoutBuffers& buffers);
