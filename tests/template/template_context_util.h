// The template context a test hands the template engine: the settings and their defines (IF
// and VAR read and set them), the area and division the test gives (none when it gives none)
// and the day. No area totals (they read as none) and a run clock of 0; the output is plain
// text, no list and no entry; a test sets what it needs in its copy.
#pragma once

#include "foundation/area_records.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "support/fresh_context.h"
#include "template/template_context.h"

inline TemplateContext TestTemplateContext(const AreaContext& where = {}) {
  TemplateContext ctx(TestSettings());
  ctx.defines = &TestSettings().define_list;
  ctx.where = where;
  return ctx;
}
