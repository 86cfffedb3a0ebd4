#include "filebase/area_list_services.h"

#include "console/run_display.h"
#include "filebase/area_directory.h"
#include "foundation/dates.h"
#include "foundation/desc_store.h"
#include "foundation/dos_files.h"
#include "foundation/ext_attr.h"
#include "foundation/settings.h"
#include "services/file_operations.h"

namespace {

int ReadDescriptionEa(const std::string& path, std::string& text) {
  text.clear();
  return ReadCommentsEA(path, text);
}

std::string NoArchiver(const Settings& settings, const std::string& path, uint32_t& stamp) {
  int32_t size = 0;
  GetFileSizeAndStamp(settings, path, size, stamp);
  return {};
}

int RunNothing(const std::string&, const std::string&, const std::string&) { return -1; }

int TouchToNow(const std::string& path) { return TouchFile(path, Cfg().creation_date_flag) ? 0 : -1; }

void LeftBar(uint32_t done, uint32_t total) {
  Display().UpdateProgress(done, total, StatusWindow::kLeft);
}

}  // namespace

bool ImportNameOnly(const Settings& settings, const AreaContext&, const std::string& directory,
                    const std::string& name, const std::string&, const std::string&,
                    uint32_t& length, bool always) {
  int32_t size = 0;
  uint32_t stamp = 0;
  GetFileSizeAndStamp(settings, directory + name, size, stamp);
  if (!always || size <= 0) return false;
  const std::string text = name + "\r\n";
  StoreAppend(text);
  length = static_cast<uint32_t>(text.size());
  return true;
}

AreaListServices DefaultAreaListServices() {
  return AreaListServices{
      .read_comments_ea = ReadDescriptionEa,
      .archiver_resdate_command = NoArchiver,
      .run_external_program = RunNothing,
      .touch_file = TouchToNow,
      .update_progress = LeftBar,
  };
}

AreaListServices& AreaListCalls() {
  static AreaListServices calls = DefaultAreaListServices();
  return calls;
}
