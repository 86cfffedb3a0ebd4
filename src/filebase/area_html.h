// The per-area HTML list: a web page of the area's files beside its FILES.BBS (the same path
// with the extension .HTM), written through the HTMLBBSHEADER template and put in the place of
// the old page only when it is complete.
#pragma once

#include <string>
#include <string_view>

struct RunContext;

// The FILES.BBS path with the extension .HTM.
std::string AreaHtmlPath(std::string_view files_bbs_path);
// The per-area HTML list of the run's area (after the ftp index).
void WriteAreaHtml(const RunContext& run);

