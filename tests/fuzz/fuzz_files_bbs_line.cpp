// The FILES.BBS line parser: an entry (its entry line and continuation lines) parsed as for
// FILES.BBS-type output and for other lists, and the size-and-date reader with a date picture.
// The input before a NUL byte is the entry; behind it the DLCOUNTER template (up to a line
// break, at most 10 characters as the keyword keeps it) and then the compiled date picture.
#include <cstdint>
#include <string>

#include "foundation/file_entry.h"
#include "foundation/settings.h"
#include "harness.h"
#include "template/files_bbs_line.h"
#include "template/template_context.h"

FUZZ_TARGET(files_bbs_line) {
  Settings cfg = FreshRunState();
  std::string entry, tail;
  bool has_tail = false;
  SplitAtNul(data, size, entry, tail, has_tail);
  const std::size_t eol = tail.find('\n');
  cfg.dl_counter_template = tail.substr(0, std::min<std::size_t>(eol, 10));
  const std::string picture = eol == std::string::npos ? std::string() : tail.substr(eol + 1);

  // The entry's own name: its first word, upper case, as the list reader records it.
  std::string name = entry.substr(0, entry.find_first_of(" \t\r\n"));
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  FileEntryRec current;
  current.file_name = name;
  TemplateContext ctx(cfg);
  ctx.entry = &current;

  for (bool for_bbs : {true, false}) {
    std::string text = entry;
    BbsLineTexts texts;
    const std::size_t pos = ParseFilesBbsLine(text, for_bbs, ctx, texts);
    if (pos > text.size()) __builtin_trap();  // the description starts inside the entry
  }
  int32_t file_size = 0;
  uint32_t stamp = 0;
  for (std::size_t from : {std::size_t{0}, std::min(entry.size(), name.size())}) {
    const std::size_t end = ParseSizeAndDate(entry, from, file_size, stamp, picture);
    if (end > entry.size()) __builtin_trap();
  }
  ParseDateByMask(picture, entry);
  return 0;
}
