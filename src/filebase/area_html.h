// The per-area HTML list: a web page of the area's files beside its FILES.BBS (the same path
// with the extension .HTM), written through the HTMLBBSHEADER template and put in the place of
// the old page only when it is complete.
#pragma once

#include <string>
#include <string_view>

struct RunContext;
struct SharedEntryLayouts;

// The FILES.BBS path with the extension .HTM.
std::string AreaHtmlPath(std::string_view files_bbs_path);
// Counts the per-area HTML list of the run's area as an output of the form its entries share
// with an HTML list, if any: to be called before the lists are written, with `run` as it will be
// when the page is written.
void CountAreaHtmlForm(const RunContext& run, SharedEntryLayouts& shared);
// The per-area HTML list of the run's area (after the ftp index); an entry an HTML list laid out
// alike is taken from `shared`.
void WriteAreaHtml(const RunContext& run, const SharedEntryLayouts& shared);

