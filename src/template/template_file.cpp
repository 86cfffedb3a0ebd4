// Loading a template file: read it whole, then compile it.
#include "template/template_file.h"

#include <string>

#include "console/run_display.h"
#include "foundation/dos_files.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/short_text.h"

std::unique_ptr<TemplateRec> LoadTemplate(std::string_view file_name, bool colour_groups) {
  if (file_name.empty()) return nullptr;
  DosFile file;
  if (OpenExistingFile(file, file_name, kModeRead) != 0) {
    Run().error_detail = CutText(file_name);
    HaltRun(ExitCode::kTemplateNotOpened);
  }
  const uint64_t size = GetOpenFileSize(file);
  // Checked before the read, which also keeps the size within the uint16_t that ReadFileBlock is
  // given below.
  if (size > kMaxTemplateFileSize) {
    Run().error_detail = CutText(std::string(file_name) + ": larger than 16383 bytes");
    HaltRun(ExitCode::kBadConfigLine);
  }
  std::string text(size, '\0');
  int got = size > 0 ? ReadFileBlock(file, text.data(), static_cast<uint16_t>(size)) : 0;
  // Closed before the result is looked at, so a failed read does not end the run with the file
  // still open.
  CloseFileChecked(file);
  if (got < 0) {
    Run().error_detail = CutText(file_name);
    HaltRun(ExitCode::kTemplateNotOpened);
  }
  // The read may give fewer bytes than asked for; without this the compiler would also get the
  // zero bytes left at the end.
  text.resize(static_cast<std::size_t>(got));
  auto rec = CompileTemplate(std::move(text), colour_groups, file_name);
  Display().ShowFreeMemory();
  return rec;
}
