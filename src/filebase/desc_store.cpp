/*
 * Keeps the stored texts in one string that lives as long as the process, and copies each change
 * to the run's store file while that is open. Reads come from the string alone, so they work with
 * the file closed too. StorePosition, asked before StoreAppend, gives the offset at which the new
 * text can later be read or overwritten.
 */
#include "filebase/desc_store.h"

#include "filebase/file_base_state.h"
#include "foundation/files.h"

namespace {

std::string& Store() {
  static std::string store;
  return store;
}

// Writes in blocks of at most 32767 bytes (the file routines count in 16 bits).
void WriteBlocks(DosFile& file, std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = text.size() < 32767 ? text.size() : 32767;
    if (WriteFileBlock(file, text.data(), static_cast<uint16_t>(n)) < 0) return;
    text.remove_prefix(n);
  }
}

}  // namespace

void StoreReset() { Store().clear(); }

uint32_t StorePosition() { return static_cast<uint32_t>(Store().size()); }

void StoreAppend(std::string_view text) {
  DosFile& file = FileBaseRun().desc_store;
  if (file.IsOpen()) {
    // The string's size before the append is the file offset, so the string must grow only
    // afterwards.
    SeekFileFrom(file, static_cast<int32_t>(Store().size()), kSeekFromStart);
    WriteBlocks(file, text);
  }
  Store().append(text);
}

std::string StoreRead(uint32_t offset, uint32_t length) {
  const std::string& store = Store();
  if (offset >= store.size()) return {};
  return store.substr(offset, length);
}

void StoreWriteAt(uint32_t offset, std::string_view text) {
  std::string& store = Store();
  // Overwriting cannot lengthen the store; subtracting avoids an overflow of offset plus size.
  if (offset > store.size() || text.size() > store.size() - offset) return;
  store.replace(offset, text.size(), text);
  DosFile& file = FileBaseRun().desc_store;
  if (file.IsOpen()) {
    SeekFileFrom(file, static_cast<int32_t>(offset), kSeekFromStart);
    WriteBlocks(file, text);
  }
}
