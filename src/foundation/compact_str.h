// A string field of 16 bytes for records kept once per file of an area (list entries and
// directory files), where a std::string field would take 32 bytes and a heap block besides.
//
// Texts of up to 15 bytes (every 8.3 name) lie in the field itself. A longer text (a directory,
// a name with its path) lies once in a shared table, counted by the fields that hold it: the
// thousands of records of one directory share one copy of its name, and the copy goes when the
// last of them does. Single-threaded, as the programs are.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

class CompactStr {
 public:
  CompactStr() noexcept { Clear(); }
  // Takes any text, as a string does.
  CompactStr(std::string_view text) { Set(text); }     // NOLINT
  CompactStr(const std::string& text) { Set(text); }   // NOLINT
  CompactStr(const char* text) { Set(text); }          // NOLINT
  CompactStr(const CompactStr& other);
  CompactStr(CompactStr&& other) noexcept;
  CompactStr& operator=(const CompactStr& other);
  CompactStr& operator=(CompactStr&& other) noexcept;
  CompactStr& operator=(std::string_view text);
  CompactStr& operator=(const std::string& text) { return *this = std::string_view(text); }
  CompactStr& operator=(const char* text) { return *this = std::string_view(text); }
  ~CompactStr() { Release(); }

  std::size_t size() const noexcept { return IsShared() ? SharedText().size() : kInline - Tag(); }
  bool empty() const noexcept { return size() == 0; }
  const char* data() const noexcept { return IsShared() ? SharedText().data() : bytes_; }
  const char* c_str() const noexcept { return data(); }
  std::string_view view() const noexcept { return {data(), size()}; }
  std::string str() const { return std::string(view()); }
  char operator[](std::size_t i) const noexcept { return data()[i]; }
  char front() const noexcept { return data()[0]; }
  char back() const noexcept { return data()[size() - 1]; }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  void clear() noexcept {
    Release();
    Clear();
  }

  operator std::string_view() const noexcept { return view(); }  // NOLINT
  operator std::string() const { return str(); }                 // NOLINT

  // Texts held in the shared table (for tests).
  static std::size_t SharedCount();

 // The table entry of a shared text.
  struct Shared;

 private:
  static constexpr std::size_t kInline = 15;
  static constexpr uint8_t kSharedTag = 0xFF;

  uint8_t Tag() const noexcept { return static_cast<uint8_t>(bytes_[kInline]); }
  bool IsShared() const noexcept { return Tag() == kSharedTag; }
  Shared* SharedPtr() const noexcept {
    Shared* p;
    std::memcpy(&p, bytes_, sizeof p);
    return p;
  }
  const std::string& SharedText() const noexcept;
  // The empty inline text: every byte 0, the tag 15 (15 bytes free).
  void Clear() noexcept {
    std::memset(bytes_, 0, sizeof bytes_);
    bytes_[kInline] = static_cast<char>(kInline);
  }
  void Set(std::string_view text);
  void Release() noexcept;

  // Inline: the text, then zero bytes; the last byte counts the bytes free (0 for 15 bytes, so it
  // ends the text as well). Shared: the pointer to the table entry, and the last byte kSharedTag.
  alignas(8) char bytes_[16];
};

static_assert(sizeof(CompactStr) == 16);

// Comparison and concatenation with any text, as with a string; one side is a CompactStr.
template <typename A, typename B>
concept CompactStrOperands =
    (std::same_as<A, CompactStr> || std::same_as<B, CompactStr>) &&
    std::convertible_to<const A&, std::string_view> && std::convertible_to<const B&, std::string_view>;

template <typename A, typename B>
  requires CompactStrOperands<A, B>
bool operator==(const A& a, const B& b) {
  return std::string_view(a) == std::string_view(b);
}
template <typename A, typename B>
  requires CompactStrOperands<A, B>
auto operator<=>(const A& a, const B& b) {
  return std::string_view(a) <=> std::string_view(b);
}
template <typename A, typename B>
  requires CompactStrOperands<A, B>
std::string operator+(const A& a, const B& b) {
  std::string out(std::string_view{a});
  out += std::string_view(b);
  return out;
}
inline std::string operator+(const CompactStr& a, char b) {
  std::string out(a.view());
  out += b;
  return out;
}
inline std::string operator+(char a, const CompactStr& b) {
  std::string out(1, a);
  out += b.view();
  return out;
}

inline std::ostream& operator<<(std::ostream& out, const CompactStr& s) { return out << s.view(); }
