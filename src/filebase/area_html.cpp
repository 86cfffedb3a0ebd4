#include "filebase/area_html.h"

#include "console/break_question.h"
#include "console/run_display.h"
#include "filebase/area_list_reader.h"
#include "filebase/area_list_state.h"
#include "filebase/area_lookups.h"
#include "filebase/area_output_common.h"
#include "filebase/files_bbs_rewrite.h"
#include "filebase/html_head.h"
#include "filebase/run_context.h"
#include "foundation/defines.h"
#include "foundation/dos_files.h"
#include "foundation/file_base_state.h"
#include "foundation/file_entry.h"
#include "foundation/program_hooks.h"
#include "foundation/replaced_file.h"
#include "foundation/settings.h"
#include "platform/dos_errors.h"
#include "services/file_operations.h"
#include "services/semaphores.h"
#include "template/entry_writer.h"
#include "template/template_context.h"
#include "template/template_expansion.h"
#include "template/template_lookups.h"

namespace {

// The page's output.
TemplateContext PageContext(const RunContext& run) {
  OutputContext output;
  output.html = true;
  return OutputTemplateContext(run, output);
}

// The entries (the area's, read into `lists`, in the order of its totals pass `pass`), the
// footer and "</html>"; 0 or the result of the
// first write that failed.
int WriteBody(const AreaListState& lists, const BbsTotalsPass& pass, DosFile& file,
              const TemplateRec* header, const TemplateContext& page,
              const SharedEntryLayouts& shared) {
  int rc = WriteHtmlHead(file);
  if (rc < 0) return rc;
  rc = WriteTemplatePart(file, header, kCtxAreaHeader, 0, page);
  if (rc < 0) return rc;
  SetDefine(*page.defines, "FILEPREV", "NIL");
  SetDefine(*page.defines, "FILENEXT", "");

  uint32_t handled = 0;
  EntryLayoutBuffers buffers;  // one entry after another is laid out in these
  const int form = SharedPageForm(shared, header, page);
  for (const FileEntryRec* entry : pass.order) {
    if (entry->is_comment) continue;
    CheckBreak();
    if (entry == pass.last_file) SetDefine(*page.defines, "FILENEXT", "NIL");
    std::string text = ListedEntryText(*entry);
    const SelectionItemRec* item = nullptr;
    bool taken = CheckMoveOldFile(page.settings, page.where, *entry, item, false);
    bool listed_text = taken;  // the entry's text is the one the lists read
    if (!taken) {
      // A file that goes with ADDMOVEPATH stays listed, with its new directory in front.
      if (const SelectionItemRec* moving =
              AddMovePathItem(page.settings, page.where, *entry, false)) {
        text = AddMovePathDirectory(page.settings, page.where, *moving) + LineWithoutPath(text);
        taken = true;
      }
    }
    if (taken) {
      TemplateContext ctx = page;
      ctx.entry = entry;
      const EntryWriteResult result =
          listed_text ? WritePageEntry(file, *entry, text, header, BbsMinIndent(lists),
                                       lists.desc_column, ctx, shared, form, buffers)
                      : WriteFileEntry(file, text, header, BbsMinIndent(lists),
                                       lists.desc_column, true, ctx, buffers);
      if (result.written < 0) return result.written;
    }
    ++handled;
    Display().UpdateProgress(handled, pass.file_lines, StatusWindow::kLeft);
    SetDefine(*page.defines, "FILEPREV", "");
  }
  const TemplateRec* footer = SelectTemplateForArea(page.settings.html_bbs_footer_list, page.where);
  TemplateContext footer_ctx = page;
  footer_ctx.output.per_area_footer = true;
  rc = WriteTemplatePart(file, footer, kCtxGroupTitle, 0, footer_ctx);
  if (rc < 0) return rc;
  rc = WriteFileLine(file, "</html>");
  return rc < 0 ? rc : rc == 9 ? 0 : -kDosDiskFull;
}

}  // namespace

std::string AreaHtmlPath(std::string_view files_bbs_path) {
  return ChangeExtension(files_bbs_path, ".HTM");
}

void CountAreaHtmlForm(const RunContext& ctx, SharedEntryLayouts& shared) {
  const TemplateRec* header = SelectTemplateForArea(ctx.settings.html_bbs_header_list, ctx.where);
  if (header != nullptr) CountSharedPageForm(shared, header, PageContext(ctx));
}

void WriteAreaHtml(const RunContext& ctx, const SharedEntryLayouts& shared) {
  const std::string path = AreaHtmlPath(ctx.state.files_bbs_path);
  const Settings& cfg = ctx.settings;
  // ERASEOLDHTMLBBS: an old page goes where no new one takes its place (a new one replaces it
  // only when complete). Debug mode keeps it.
  const bool erase_old = cfg.erase_old_html_bbs && !cfg.debug_mode;
  const TemplateRec* header = SelectTemplateForArea(cfg.html_bbs_header_list, ctx.where);
  if (header == nullptr) {
    if (erase_old) DeleteFileForce(path);
    return;
  }
  RecheckSemaphores(ctx.settings, ctx.idle);
  ReplacedFile out;
  if (out.Open(path) < 0) {
    LogLine('*', "Can't create html-file (" + path + ")");
    if (erase_old) DeleteFileForce(path);
    return;
  }
  Display().StartProgress("HTM", "", StatusWindow::kLeft);
  int rc = WriteBody(ctx.area_lists, ctx.bbs_pass, out.file, header, PageContext(ctx), shared);
  // The page takes its name once its bytes are on the disk (the commit queue); a failure then
  // is reported as a failed write and the old page stays.
  if (rc >= 0)
    rc = out.CommitInOrder([path](int result, bool) {
      if (result != 0) ReportOutputWriteFailure(path, result);
    });
  if (rc < 0) {
    out.Abort();
    ReportOutputWriteFailure(path, rc);
  }
}

