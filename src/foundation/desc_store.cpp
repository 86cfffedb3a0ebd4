#include "foundation/desc_store.h"

#include "foundation/file_base_state.h"
#include "foundation/files.h"

namespace {

constexpr std::size_t kFlushSize = 32767;

std::string& Store() {
  static std::string store;
  return store;
}

// How much of the store the file already holds.
std::size_t& Flushed() {
  static std::size_t flushed = 0;
  return flushed;
}

// Writes in blocks of at most 32767 bytes (the file routines count in 16 bits).
void WriteBlocks(DosFile& file, std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = text.size() < kFlushSize ? text.size() : kFlushSize;
    if (WriteFileBlock(file, text.data(), static_cast<uint16_t>(n)) < 0) return;
    text.remove_prefix(n);
  }
}

}  // namespace

void StoreReset() {
  Store().clear();
  Flushed() = 0;
}

uint32_t StorePosition() { return static_cast<uint32_t>(Store().size()); }

void StoreFlush() {
  const std::string& store = Store();
  std::size_t& flushed = Flushed();
  if (flushed >= store.size()) return;
  DosFile& file = FileBaseRun().desc_store;
  if (file.IsOpen()) {
    SeekFileFrom(file, static_cast<int32_t>(flushed), kSeekFromStart);
    WriteBlocks(file, std::string_view(store).substr(flushed));
  }
  flushed = store.size();
}

void StoreAppend(std::string_view text) {
  Store().append(text);
  // The file gets the texts in blocks, not one write per entry.
  if (Store().size() - Flushed() >= kFlushSize) StoreFlush();
}

std::string StoreRead(uint32_t offset, uint32_t length) {
  const std::string& store = Store();
  if (offset >= store.size()) return {};
  return store.substr(offset, length);
}

void StoreWriteAt(uint32_t offset, std::string_view text) {
  std::string& store = Store();
  if (offset > store.size() || text.size() > store.size() - offset) return;
  store.replace(offset, text.size(), text);
  if (offset >= Flushed()) return;  // the next flush writes it
  StoreFlush();
  DosFile& file = FileBaseRun().desc_store;
  if (file.IsOpen()) {
    SeekFileFrom(file, static_cast<int32_t>(offset), kSeekFromStart);
    WriteBlocks(file, text);
  }
}
