/*
 * Makes a file's description from its bare name alone and appends it to the description store, but
 * only on demand and for a file with content.
 */
#include "filebase/area_list_services.h"

#include "filebase/area_directory.h"
#include "foundation/dates.h"
#include "foundation/desc_store.h"
#include "foundation/dos_files.h"
#include "foundation/settings.h"

bool ImportNameOnly(const Settings& settings, const AreaContext&, uint16_t,
                    const std::string& directory,
                    const std::string& name, const std::string&, const std::string&,
                    uint32_t& length, bool always, EditorMode&, IdleTime&) {
  int32_t size = 0;
  uint32_t stamp = 0;
  GetFileSizeAndStamp(settings, directory + name, size, stamp);
  // On false `length` keeps the caller's value; on true README.TXT gives 12, its ten characters
  // plus CR LF.
  if (!always || size <= 0) return false;
  const std::string text = name + "\r\n";
  StoreAppend(text);
  length = static_cast<uint32_t>(text.size());
  return true;
}
