#include "template/entry_writer.h"

#include "foundation/text_search.h"
#include "template/template_buffer.h"
#include "template/template_file.h"
#include "template/template_tables.h"

FileDescSettings ReadFileDescSettings(const TemplateRec* templ, std::string& date_picture) {
  FileDescSettings settings;
  date_picture.clear();
  if (templ == nullptr || templ->entry_line.empty()) return settings;
  const std::string& line = templ->entry_line;
  std::size_t at = FindCodePair(line, kVarFileDesc);
  if (at != std::string::npos) {
    std::size_t length = 0;
    ArgReader reader;
    reader.args = CopyParenGroup(line, at + 2, length);
    settings.column = static_cast<uint16_t>(reader.ReadHex4());
    settings.width = static_cast<uint16_t>(reader.ReadHex4());
    reader.ReadGroupString();  // maximum lines
    const std::string flags = UpperCaseStr(reader.ReadGroupString());
    settings.cut_first = !flags.empty() && flags[0] == 'T';
    settings.keep_cut = flags.size() > 1 && flags[1] == 'F';
  }
  at = FindCodePair(line, kVarFileDate);
  if (at != std::string::npos) {
    std::size_t length = 0;
    date_picture = UpperCaseStr(CopyParenGroup(line, at + 2, length));
  }
  return settings;
}
