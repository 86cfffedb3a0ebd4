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

// Blocks grow from a small first one (an area of a few entries takes a few kilobytes) to
// blocks large enough that the allocator maps them apart and gives them back to the system
// when they are freed.
constexpr std::size_t kFirstBlockBytes = 4 * 1024;
constexpr std::size_t kLargestBlockBytes = 256 * 1024;

// The size of a place: the record's size rounded up to its alignment, and room for the address
// a freed place holds.
std::size_t PlaceBytes(std::size_t size, std::size_t alignment) {
  const std::size_t align = std::max(alignment, alignof(void*));
  return (std::max(size, sizeof(void*)) + align - 1) / align * align;
}

}  // namespace

RecordPool::RecordPool(std::size_t size, std::size_t alignment) : size_(PlaceBytes(size, alignment)) {}

std::size_t RecordPool::PlacesInBlock(std::size_t block) const {
  const std::size_t bytes = block < 6 ? std::min(kFirstBlockBytes << block, kLargestBlockBytes)
                                      : kLargestBlockBytes;
  return std::max<std::size_t>(bytes / size_, 1);
}

RecordPool::~RecordPool() {
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    POOL_UNPOISON(blocks_[i].get(), size_ * PlacesInBlock(i));
}

void* RecordPool::Take() {
  void* place = nullptr;
  if (free_ != nullptr) {
    place = free_;
    POOL_UNPOISON(place, size_);
    free_ = *static_cast<void**>(place);
  } else {
    if (blocks_.empty() || used_in_last_ == PlacesInBlock(blocks_.size() - 1)) {
      const std::size_t places = PlacesInBlock(blocks_.size());
      blocks_.emplace_back(new std::byte[size_ * places]);
      used_in_last_ = 0;
      // Places not yet handed out are not to be touched.
      POOL_POISON(blocks_.back().get(), size_ * places);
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
  // The first block stays for the next area, which most often is a small one.
  for (std::size_t i = 1; i < blocks_.size(); ++i)
    POOL_UNPOISON(blocks_[i].get(), size_ * PlacesInBlock(i));
  if (!blocks_.empty()) POOL_POISON(blocks_.front().get(), size_ * PlacesInBlock(0));
  blocks_.resize(std::min<std::size_t>(blocks_.size(), 1));
  used_in_last_ = 0;
  free_ = nullptr;
}
