#include "foundation/record_pool.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// A block is large enough that the allocator maps it apart and gives it back to the system
// when it is freed.
constexpr std::size_t kBlockBytes = 256 * 1024;

}  // namespace

namespace {

// The size of a place: the record's size rounded up to its alignment, and room for the address
// a freed place holds.
std::size_t PlaceBytes(std::size_t size, std::size_t alignment) {
  const std::size_t align = std::max(alignment, alignof(void*));
  return (std::max(size, sizeof(void*)) + align - 1) / align * align;
}

}  // namespace

RecordPool::RecordPool(std::size_t size, std::size_t alignment)
    : size_(PlaceBytes(size, alignment)), per_block_(std::max<std::size_t>(kBlockBytes / size_, 1)) {}

RecordPool::~RecordPool() { ReleaseBlocks(); }

void* RecordPool::Take() {
  void* place = nullptr;
  if (free_ != nullptr) {
    place = free_;
    POOL_UNPOISON(place, size_);
    free_ = *static_cast<void**>(place);
  } else {
    if (blocks_.empty() || used_in_last_ == per_block_) {
      blocks_.emplace_back(new std::byte[size_ * per_block_]);
      used_in_last_ = 0;
      // Places not yet handed out are not to be touched.
      POOL_POISON(blocks_.back().get(), size_ * per_block_);
    }
    place = blocks_.back().get() + size_ * used_in_last_++;
    POOL_UNPOISON(place, size_);
  }
  ++live_;
  return place;
}

void RecordPool::Give(void* place) noexcept {
  if (place == nullptr) return;
  *static_cast<void**>(place) = free_;
  free_ = place;
  POOL_POISON(place, size_);
  if (--live_ == 0) ReleaseBlocks();
}

void RecordPool::ReleaseBlocks() noexcept {
  for (auto& block : blocks_) POOL_UNPOISON(block.get(), size_ * per_block_);
  blocks_.clear();
  blocks_.shrink_to_fit();
  used_in_last_ = 0;
  free_ = nullptr;
}
