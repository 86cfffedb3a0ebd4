// The .COMMENTS value reader: a value of the multi-value layout read with the full room and
// with a small one; a value that reads back is built again and must read back the same. When
// the scratch folder keeps user attributes, the value is also read from a file's attribute.
#include <sys/xattr.h>

#include <string>

#include "foundation/ext_attr.h"
#include "harness.h"

FUZZ_TARGET(comments) {
  FreshRunState();
  const std::string value(reinterpret_cast<const char*>(data), size);
  for (std::size_t room : {kCommentsTextRoom, std::size_t{0}, std::size_t{7}}) {
    std::string text;
    if (!ParseCommentsValue(value, text, room)) continue;
    if (text.size() > room) __builtin_trap();
    std::string again;
    if (!ParseCommentsValue(BuildCommentsValue(text), again, kCommentsTextRoom) || again != text)
      __builtin_trap();
  }
  WriteScratchFile("FILE.ZIP", "x");
  const std::string path = (FuzzScratch() / "FILE.ZIP").string();
  if (setxattr(path.c_str(), "user..COMMENTS", value.data(), value.size(), 0) == 0) {
    std::string text;
    ReadCommentsEA(path, text);
  }
  return 0;
}
