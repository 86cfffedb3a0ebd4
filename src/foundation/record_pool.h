// Storage for records made by the hundred thousand (the entries and directory files of one
// area): records of one size lie side by side in large blocks, without the general allocator's
// header and rounding per record, which cost 8 to 16 bytes a record. A freed record's place is
// reused by the next one; when the last record is freed the blocks go back, but for the first
// (small) one.
//
// A record type takes its storage here by declaring class operators new and delete that call
// Take and Give of a pool made for its size. Single-threaded, as the programs are.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class RecordPool {
 public:
  // A pool of places of `size` bytes for records of the given alignment.
  RecordPool(std::size_t size, std::size_t alignment);
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;
  ~RecordPool();

  // A place for one record; throws std::bad_alloc when no memory is left.
  void* Take();
  // Gives back a place that Take returned.
  void Give(void* place) noexcept;

  std::size_t LiveCount() const { return live_; }
  std::size_t BlockCount() const { return blocks_.size(); }
  std::size_t PlaceSize() const { return size_; }

 private:
  void ReleaseBlocks() noexcept;
  // The number of places of the block with the given number (the first is 0).
  std::size_t PlacesInBlock(std::size_t block) const;

  std::size_t size_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::size_t used_in_last_ = 0;  // places of the newest block handed out at least once
  void* free_ = nullptr;          // freed places, each holding the next one's address
  std::size_t live_ = 0;
};

// The pool of the records of type T: made on first use and never destroyed, so that records
// still alive when the program ends (in other statics) can be freed into it at any time.
template <typename T>
RecordPool& PoolFor() {
  static RecordPool* pool = new RecordPool(sizeof(T), alignof(T));
  return *pool;
}
