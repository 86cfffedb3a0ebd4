#include "foundation/line_reader.h"

#include "foundation/line_breaks.h"
#include "foundation/short_text.h"
#include "platform/dos_errors.h"

namespace {

// Refill as soon as fewer unread bytes are left, so that every line of at most 255 characters
// lies whole in the window.
constexpr uint16_t kRefillThreshold = 255;

bool WindowReachesEnd(const LineReaderRec& r) {
  return r.read_failed ||
         static_cast<int64_t>(r.buffer_offset + r.bytes_in_buffer) >= r.file_size;
}

// Reads the window at the file offset. A failing read ends the file there.
void Refill(LineReaderRec& r, uint64_t offset) {
  uint64_t at = 0;
  int n = ReadFileBlockAt(r.file, r.buffer.get(), at, offset, kLineBufferSize);
  r.read_failed = n < 0;
  r.bytes_in_buffer = static_cast<uint16_t>(n < 0 ? 0 : n);
  r.buffer_offset = offset;
  r.read_position = 0;
}

std::string_view Unread(const LineReaderRec& r) {
  return std::string_view(r.buffer.get() + r.read_position,
                          static_cast<std::size_t>(r.bytes_in_buffer - r.read_position));
}

// Steps over the line break at the read position; a CR that ends the window is joined with
// an LF that starts the next one.
void ConsumeBreak(LineReaderRec& r) {
  bool cr = r.buffer[r.read_position] == '\r';
  r.read_position = static_cast<uint16_t>(r.read_position + LineBreakSize(Unread(r)));
  if (cr && r.read_position == r.bytes_in_buffer && !WindowReachesEnd(r)) {
    Refill(r, r.buffer_offset + r.read_position);
    if (r.bytes_in_buffer > 0 && r.buffer[0] == '\n') r.read_position = 1;
  }
}

}  // namespace

int64_t OpenLineReader(LineReaderStackRec& st, std::string_view name) {
  if (st.depth >= kMaxLineReaders) return -kDosTooManyOpenFiles;
  LineReaderRec& r = st.readers[st.depth];
  int rc = OpenExistingFile(r.file, name, kModeRead);
  if (rc < 0) return rc;
  r.file_size = static_cast<int64_t>(GetOpenFileSize(r.file));
  r.buffer = std::make_unique<char[]>(kLineBufferSize);
  ++st.depth;
  Refill(r, 0);
  return r.file_size;
}

int CloseLineReader(LineReaderStackRec& st) {
  if (st.depth == 0) return 0;
  LineReaderRec& r = st.readers[st.depth - 1];
  int rc = CloseFileChecked(r.file);
  r = LineReaderRec();
  --st.depth;
  return rc < 0 ? rc : 0;
}

uint32_t ReadRawLine(LineReaderStackRec& st, std::string& text) {
  text.clear();
  if (st.depth == 0) return 0;
  LineReaderRec& r = st.readers[st.depth - 1];

  if (r.file_size > kLineBufferSize && !WindowReachesEnd(r) &&
      r.bytes_in_buffer - r.read_position < kRefillThreshold)
    Refill(r, r.buffer_offset + r.read_position);
  if (r.read_position == r.bytes_in_buffer) return 0;

  // Take the line up to its break; a line that runs past the window goes on in the next one,
  // and what lies beyond its first 255 characters is skipped.
  for (;;) {
    std::string_view unread = Unread(r);
    std::size_t length = static_cast<std::size_t>(LengthToLineBreak(unread));
    AppendText(text, unread.substr(0, length));
    r.read_position = static_cast<uint16_t>(r.read_position + length);
    if (r.read_position < r.bytes_in_buffer) {
      ConsumeBreak(r);
      break;
    }
    if (WindowReachesEnd(r)) break;  // a last line without a break
    Refill(r, r.buffer_offset + r.read_position);
    if (r.bytes_in_buffer == 0) break;
  }
  return static_cast<uint32_t>(r.buffer_offset + r.read_position);
}

void SeekLineReader(LineReaderStackRec& st, uint32_t offset) {
  if (st.depth == 0) return;
  Refill(st.readers[st.depth - 1], offset);
}

int ReadCleanLine(LineReaderStackRec& st, std::string& text, uint16_t comment_chars,
                  uint32_t& offset, int32_t& line_counter) {
  std::string raw;
  for (;;) {
    offset = ReadRawLine(st, raw);
    if (offset == 0) {
      text.clear();
      return -1;
    }
    ++line_counter;
    text = StripCommentAndTrim(raw, comment_chars);
    if (!text.empty()) return 0;
  }
}
