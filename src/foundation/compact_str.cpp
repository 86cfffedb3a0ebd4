/*
 * Stores short texts in the field and longer ones as counted entries of one table. Set() finds or
 * creates the entry, copies add a user, moves hand theirs over, and Release() drops the entry with
 * its last user.
 */
#include "foundation/compact_str.h"

#include <unordered_map>

struct CompactStr::Shared {
  std::string text;
  std::size_t users = 0;
};

namespace {

using SharedTable = std::unordered_map<std::string_view, CompactStr::Shared*>;

// Never destroyed: fields of static records may still let go of their texts at exit.
SharedTable& Table() {
  static auto* table = new SharedTable;
  return *table;
}

}  // namespace

const std::string& CompactStr::SharedText() const noexcept { return SharedPtr()->text; }

void CompactStr::Set(std::string_view text) {
  if (text.size() <= kInline) {
    std::memset(bytes_, 0, sizeof bytes_);
    if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
    // The tag is the free space: 12 for a 3-byte text, 0 for 15 bytes.
    bytes_[kInline] = static_cast<char>(kInline - text.size());
    return;
  }
  SharedTable& table = Table();
  Shared* shared;
  auto it = table.find(text);
  if (it != table.end()) {
    shared = it->second;
  } else {
    shared = new Shared{std::string(text), 0};
    // The key views the entry's own string, which stays put on the heap while the table rehashes.
    table.emplace(std::string_view(shared->text), shared);
  }
  ++shared->users;
  std::memset(bytes_, 0, sizeof bytes_);
  std::memcpy(bytes_, &shared, sizeof shared);
  bytes_[kInline] = static_cast<char>(kSharedTag);
}

void CompactStr::Release() noexcept {
  if (!IsShared()) return;
  Shared* shared = SharedPtr();
  if (--shared->users == 0) {
    // Erase before delete, since the table's key points into the entry's text.
    Table().erase(std::string_view(shared->text));
    delete shared;
  }
}

CompactStr::CompactStr(const CompactStr& other) {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  if (IsShared()) ++SharedPtr()->users;
}

CompactStr::CompactStr(CompactStr&& other) noexcept {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  // The user count moves along with the pointer, so the source is cleared without a Release().
  other.Clear();
}

CompactStr& CompactStr::operator=(const CompactStr& other) {
  if (this == &other) return *this;
  // Counted up before Release(): if both fields share one text, its count cannot reach zero in
  // between.
  if (other.IsShared()) ++other.SharedPtr()->users;
  Release();
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  return *this;
}

CompactStr& CompactStr::operator=(CompactStr&& other) noexcept {
  if (this == &other) return *this;
  Release();
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  other.Clear();
  return *this;
}

CompactStr& CompactStr::operator=(std::string_view text) {
  // The text may be this field's own (a shared text): keep it alive until the copy is made.
  CompactStr copy(text);
  return *this = std::move(copy);
}

std::size_t CompactStr::SharedCount() { return Table().size(); }
