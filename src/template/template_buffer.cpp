/*
 * Edits text buffers and takes apart the compiled arguments in them. IsCodeFF decides which FFh
 * bytes begin a code pair, and the code searches and bracket scans rely on it. ParenGroupLength
 * measures a group, CopyParenGroup extracts its inside, and TakeArgList moves an argument list
 * into an ArgReader. That reader advances one shared position, so its read calls must follow the
 * compiled order of the arguments.
 */
#include "template/template_buffer.h"

#include "foundation/short_text.h"

void BufInsertString(std::string& buf, std::size_t pos, std::string_view text) {
  // An offset past the end would make insert throw; clamping turns the call into an append.
  if (pos > buf.size()) pos = buf.size();
  buf.insert(pos, text);
}

void InsertValueText(std::string& buf, std::size_t pos, std::string_view text) {
  if (pos > buf.size()) pos = buf.size();
  buf.insert(pos, text);
  // Cleaned where it now stands: a code byte of the value is no code.
  const std::string_view inserted = std::string_view(buf).substr(pos, text.size());
  // Overwriting a byte never resizes the buffer, so the view being searched stays valid.
  for (std::size_t k = inserted.find(kCodeByte); k != std::string_view::npos;
       k = inserted.find(kCodeByte, k + 1))
    buf[pos + k] = ' ';
}

void BufDeleteBytes(std::string& buf, std::size_t pos, std::size_t count) {
  if (count == 0 || pos >= buf.size()) return;
  buf.erase(pos, count);
}

std::size_t BufFromString(std::string& buf, std::string_view text) {
  buf.assign(text);
  return buf.size();
}

bool IsCodeFF(std::string_view buf, std::size_t i) {
  if (i >= buf.size() || buf[i] != kCodeByte) return false;
  // In 16h 01h 10h FFh the last byte is a colour attribute, so it starts no pair.
  if (i >= 3 && buf[i - 3] == '\x16' && buf[i - 2] == '\x01' && buf[i - 1] == '\x10') return false;
  return true;
}

bool HasCodeByte(std::string_view buf) {
  for (std::size_t i = buf.find(kCodeByte); i != std::string_view::npos;
       i = buf.find(kCodeByte, i + 1))
    if (IsCodeFF(buf, i)) return true;
  return false;
}

std::size_t FindCodePair(std::string_view buf, uint8_t code) {
  // An FFh in the last position has no code behind it and cannot match.
  for (std::size_t i = buf.find(kCodeByte); i != std::string_view::npos && i + 1 < buf.size();
       i = buf.find(kCodeByte, i + 1)) {
    if (IsCodeFF(buf, i) && static_cast<uint8_t>(buf[i + 1]) == code) return i;
  }
  return std::string_view::npos;
}

uint64_t CodePairsIn(std::string_view buf) {
  uint64_t present = 0;
  for (std::size_t i = buf.find(kCodeByte); i != std::string_view::npos && i + 1 < buf.size();
       i = buf.find(kCodeByte, i + 1)) {
    const auto code = static_cast<uint8_t>(buf[i + 1]);
    // The limit also keeps the shift defined for a 64-bit value. Code 3 sets the bit worth 8.
    if (code < 64 && IsCodeFF(buf, i)) present |= uint64_t{1} << code;
  }
  return present;
}

// Whether the byte at i is a bracket that counts (not the code byte of a pair).
static bool IsBracketAt(std::string_view buf, std::size_t i, char bracket) {
  return buf[i] == bracket && !(i > 0 && IsCodeFF(buf, i - 1));
}

// Nested groups raise the depth, so "(a(b)c)d" gives 7. The unclosed "(ab" gives 3, everything up
// to the end.
std::size_t ParenGroupLength(std::string_view buf, std::size_t pos) {
  if (pos >= buf.size() || buf[pos] != '(') return 0;
  int depth = 0;
  for (std::size_t i = pos; i < buf.size(); ++i) {
    if (IsBracketAt(buf, i, '(')) {
      ++depth;
    } else if (IsBracketAt(buf, i, ')')) {
      if (--depth == 0) return i - pos + 1;
    }
  }
  return buf.size() - pos;
}

std::string CopyParenGroup(std::string_view buf, std::size_t pos, std::size_t& length) {
  length = ParenGroupLength(buf, pos);
  if (length == 0) return {};
  std::size_t end = pos + length;
  // A final 29h that is the code of a pair is content and stays. "(ab)" and the unclosed "(ab"
  // both yield "ab".
  bool closed = end <= buf.size() && IsBracketAt(buf, end - 1, ')') && length >= 2;
  std::size_t inner = length - 1 - (closed ? 1 : 0);
  return std::string(buf.substr(pos + 1, inner));
}

std::string TakeParenArgString(std::string& buf, std::size_t pos) {
  std::size_t length = 0;
  std::string inner = CopyParenGroup(buf, pos, length);
  BufDeleteBytes(buf, pos, length);
  return CutText(inner);
}

std::string ArgReader::ReadGroupString() {
  std::size_t length = 0;
  std::string inner = CopyParenGroup(args, pos, length);
  // Advances by the whole group, brackets included; with no group here the length is 0 and the
  // position stays.
  pos += length;
  return inner;
}

uint8_t ArgReader::ReadArgByte() {
  if (pos >= args.size()) return 0;
  return static_cast<uint8_t>(args[pos++]);
}

int ArgReader::ReadHex4() {
  int value = 0;
  for (int k = 0; k < 4; ++k) {
    // Running out of bytes discards the digits read so far.
    if (pos >= args.size()) return 0;
    char c = args[pos++];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else {
      // Skips the rest of the four-byte field so that the next read starts behind it. In "0G12"
      // the bad byte has k = 1 and leaves the position at 2, and adding 2 gives 4.
      pos += 3 - k;
      if (pos > args.size()) pos = args.size();
      return 0;
    }
    value = value * 16 + digit;
  }
  return value;
}

ArgReader TakeArgList(std::string& buf, std::size_t pos) {
  ArgReader reader;
  std::size_t length = 0;
  // The reader owns its copy, so later changes to the buffer do not affect it.
  reader.args = CopyParenGroup(buf, pos, length);
  BufDeleteBytes(buf, pos, length);
  return reader;
}
