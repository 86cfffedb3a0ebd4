// The template loader and compiler: comments, @FORMAT, @FILEDESC, @IF and the variables with
// their argument lists, with and without colour groups (BBSHEADER templates).
#include <string>

#include "harness.h"
#include "template/template_file.h"

FUZZ_TARGET(template) {
  FreshRunState();
  WriteScratchFile("FUZZ.TPL", std::string_view(reinterpret_cast<const char*>(data), size));
  for (bool colour_groups : {false, true})
    RunCatchingHalt([&] { LoadTemplate("FUZZ.TPL", colour_groups); });
  return 0;
}
