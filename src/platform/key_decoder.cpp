#include "platform/key_decoder.h"

#include <cstdint>
#include <vector>

#include "platform/cp437.h"

namespace {

constexpr uint16_t kAltDigits[10] = {0x8100, 0x7800, 0x7900, 0x7A00, 0x7B00,
                                     0x7C00, 0x7D00, 0x7E00, 0x7F00, 0x8000};

void PushKey(KeyDecoder& d, uint16_t key) {
  if (key == 0) return;
  InputEvent ev;
  ev.kind = InputEvent::kKey;
  ev.key = key;
  d.ready.push_back(ev);
}

void PushMouse(KeyDecoder& d, int col, int row) {
  InputEvent ev;
  ev.kind = InputEvent::kMouse;
  ev.col = col;
  ev.row = row;
  d.ready.push_back(ev);
}

// The key of Alt plus a typed byte; 0 when the PC has none.
uint16_t AltOf(uint8_t c) {
  if (c >= '0' && c <= '9') return kAltDigits[c - '0'];
  if (c == 0x7F || c == 0x08) return 0x0E00;  // Alt-Backspace
  return AltKeyFor(static_cast<char>(c));
}

// Modifier bits of the xterm form: 1 shift, 2 alt, 4 ctrl.
struct Variants {
  uint16_t plain, shift, ctrl, alt;
};

uint16_t Pick(const Variants& v, int mods) {
  if ((mods & 2) && v.alt) return v.alt;
  if ((mods & 4) && v.ctrl) return v.ctrl;
  if ((mods & 1) && v.shift) return v.shift;
  return v.plain;
}

constexpr Variants kUp{0x4800, 0x4800, 0x8D00, 0x9800};
constexpr Variants kDown{0x5000, 0x5000, 0x9100, 0xA000};
constexpr Variants kRight{0x4D00, 0x4D00, 0x7400, 0x9D00};
constexpr Variants kLeft{0x4B00, 0x4B00, 0x7300, 0x9B00};
constexpr Variants kHome{0x4700, 0x4700, 0x7700, 0x9700};
constexpr Variants kEnd{0x4F00, 0x4F00, 0x7500, 0x9F00};
constexpr Variants kPgUp{0x4900, 0x4900, 0x8400, 0x9900};
constexpr Variants kPgDn{0x5100, 0x5100, 0x7600, 0xA100};
constexpr Variants kIns{0x5200, 0x5200, 0x9200, 0xA200};
constexpr Variants kDel{0x5300, 0x5300, 0x9300, 0xA300};

// F1..F12 (n 1-based).
Variants FunctionKey(int n) {
  if (n <= 10) {
    auto s = static_cast<uint16_t>(n - 1);
    return {static_cast<uint16_t>((0x3B + s) << 8), static_cast<uint16_t>((0x54 + s) << 8),
            static_cast<uint16_t>((0x5E + s) << 8), static_cast<uint16_t>((0x68 + s) << 8)};
  }
  auto s = static_cast<uint16_t>(n - 11);
  return {static_cast<uint16_t>((0x85 + s) << 8), static_cast<uint16_t>((0x87 + s) << 8),
          static_cast<uint16_t>((0x89 + s) << 8), static_cast<uint16_t>((0x8B + s) << 8)};
}

// Letter finals of CSI and SS3 sequences.
bool LetterKey(char final, Variants& v) {
  switch (final) {
    case 'A': v = kUp; return true;
    case 'B': v = kDown; return true;
    case 'C': v = kRight; return true;
    case 'D': v = kLeft; return true;
    case 'H': v = kHome; return true;
    case 'F': v = kEnd; return true;
    case 'P': v = FunctionKey(1); return true;
    case 'Q': v = FunctionKey(2); return true;
    case 'R': v = FunctionKey(3); return true;
    case 'S': v = FunctionKey(4); return true;
    default: return false;
  }
}

// Numbered keys of the "ESC [ n ~" form.
bool TildeKey(int n, Variants& v) {
  switch (n) {
    case 1: case 7: v = kHome; return true;
    case 2: v = kIns; return true;
    case 3: v = kDel; return true;
    case 4: case 8: v = kEnd; return true;
    case 5: v = kPgUp; return true;
    case 6: v = kPgDn; return true;
    case 11: case 12: case 13: case 14: case 15: v = FunctionKey(n - 10); return true;
    case 17: case 18: case 19: case 20: case 21: v = FunctionKey(n - 11); return true;
    case 23: case 24: v = FunctionKey(n - 12); return true;
    default: return false;
  }
}

std::vector<int> ParseParams(std::string_view params) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      if (value < 100000) value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      out.push_back(any ? value : -1);
      value = 0;
      any = false;
    }
  }
  out.push_back(any ? value : -1);
  return out;
}

int Modifiers(const std::vector<int>& p, size_t index) {
  if (p.size() > index && p[index] > 1) return p[index] - 1;
  return 0;
}

void InterpretCsi(KeyDecoder& d, std::string_view params, char final) {
  char prefix = 0;
  if (!params.empty() && (params[0] == '<' || params[0] == '?' || params[0] == '>' ||
                          params[0] == '=')) {
    prefix = params[0];
    params.remove_prefix(1);
  }
  std::vector<int> p = ParseParams(params);
  if (prefix == '<') {
    // SGR mouse report: button;column;row, M press, m release. Only button 1 presses count;
    // the shift/alt/ctrl bits (4, 8, 16) may be set, motion (32) and wheel (64) may not.
    if (final == 'M' && p.size() >= 3 && p[0] >= 0 && (p[0] & ~(4 | 8 | 16)) == 0 &&
        p[1] >= 1 && p[2] >= 1)
      PushMouse(d, p[1] - 1, p[2] - 1);
    return;
  }
  if (prefix) return;
  Variants v{};
  if (final == '~') {
    if (p[0] >= 0 && TildeKey(p[0], v)) PushKey(d, Pick(v, Modifiers(p, 1)));
    return;
  }
  if (final == 'Z') {
    PushKey(d, kKeyShiftTab);
    return;
  }
  if (LetterKey(final, v)) PushKey(d, Pick(v, Modifiers(p, 1)));
}

void InterpretSs3(KeyDecoder& d, std::string_view params, char final) {
  std::vector<int> p = ParseParams(params);
  int mods = p.back() > 1 ? p.back() - 1 : 0;
  if (final == 'M') {
    PushKey(d, kKeyEnter);
    return;
  }
  Variants v{};
  if (LetterKey(final, v)) PushKey(d, Pick(v, mods));
}

// Length of a CSI/SS3 sequence starting at `start` (the byte after "ESC [" or "ESC O"):
// the index one past the final byte, 0 when incomplete, -1 when malformed (a byte that
// cannot belong to the sequence; the sequence is dropped up to that byte).
long SequenceEnd(const std::string& s, size_t start) {
  for (size_t i = start; i < s.size(); ++i) {
    auto c = static_cast<uint8_t>(s[i]);
    if (c >= 0x40 && c <= 0x7E) return static_cast<long>(i + 1);
    if (c < 0x20 || c > 0x7E) return -static_cast<long>(i);  // i >= start >= 2
  }
  return 0;
}

// Takes the CSI or SS3 sequence at the front of the pending bytes (after its two introducing
// bytes) and hands its parameters and final byte to `interpret`. False while incomplete; a
// malformed sequence is dropped up to the byte that cannot belong to it.
bool TakeSequence(KeyDecoder& d, void (*interpret)(KeyDecoder&, std::string_view, char)) {
  std::string& s = d.pending;
  long end = SequenceEnd(s, 2);
  if (end == 0) return false;
  if (end < 0) {
    s.erase(0, static_cast<size_t>(-end));
    return true;
  }
  interpret(d, std::string_view(s).substr(2, static_cast<size_t>(end) - 3),
            s[static_cast<size_t>(end) - 1]);
  s.erase(0, static_cast<size_t>(end));
  return true;
}

// Decodes one event from the front of the pending bytes. False when the bytes are an
// unfinished sequence that needs more input.
bool DecodeOne(KeyDecoder& d) {
  std::string& s = d.pending;
  auto b = static_cast<uint8_t>(s[0]);
  if (b == 0x1B) {
    if (s.size() < 2) return false;
    auto c = static_cast<uint8_t>(s[1]);
    if (c == '[') {
      if (s.size() < 3) return false;
      if (s[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
        if (s.size() < 4) return false;
        char f = s[3];
        if (f >= 'A' && f <= 'E') PushKey(d, FunctionKey(f - 'A' + 1).plain);
        s.erase(0, 4);
        return true;
      }
      if (s[2] == 'M') {  // X10 mouse report: ESC [ M b x y, each plus 32
        if (s.size() < 6) return false;
        int button = static_cast<uint8_t>(s[3]) - 32;
        int col = static_cast<uint8_t>(s[4]) - 33, row = static_cast<uint8_t>(s[5]) - 33;
        if ((button & ~(4 | 8 | 16)) == 0 && col >= 0 && row >= 0) PushMouse(d, col, row);
        s.erase(0, 6);
        return true;
      }
      return TakeSequence(d, InterpretCsi);
    }
    if (c == 'O') {
      if (s.size() < 3) return false;
      return TakeSequence(d, InterpretSs3);
    }
    if (c == 0x1B) {  // ESC ESC: the first is the Esc key
      PushKey(d, kKeyEsc);
      s.erase(0, 1);
      return true;
    }
    PushKey(d, AltOf(c));
    s.erase(0, 2);
    return true;
  }
  if (b == 0x7F) {
    PushKey(d, kKeyBackspace);
    s.erase(0, 1);
    return true;
  }
  if (b < 0x80) {
    PushKey(d, b);  // 00h (Ctrl-Space) gives no key
    s.erase(0, 1);
    return true;
  }
  // UTF-8: the lead byte gives the length.
  size_t len = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (len == 0 || b >= 0xF8) {
    s.erase(0, 1);
    return true;
  }
  char32_t cp = b & (0x7F >> len);
  for (size_t i = 1; i < len; ++i) {
    if (i >= s.size()) return false;
    auto cont = static_cast<uint8_t>(s[i]);
    if ((cont & 0xC0) != 0x80) {  // broken character: drop what came so far
      s.erase(0, i);
      return true;
    }
    cp = (cp << 6) | (cont & 0x3F);
  }
  int byte = UnicodeToCp437(cp);
  if (byte >= 0x80) PushKey(d, static_cast<uint16_t>(byte));
  s.erase(0, len);
  return true;
}

}  // namespace

uint16_t AltKeyFor(char letter) {
  static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const uint8_t first_scan[] = {0x10, 0x1E, 0x2C};
  char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; rows[r][i]; ++i) {
      if (rows[r][i] == up) return static_cast<uint16_t>((first_scan[r] + i) << 8);
    }
  }
  return 0;
}

void DecoderFeed(KeyDecoder& d, std::string_view bytes) {
  d.pending.append(bytes);
  while (!d.pending.empty() && DecodeOne(d)) {
  }
}

bool DecoderNext(KeyDecoder& d, InputEvent& ev) {
  if (d.ready.empty()) return false;
  ev = d.ready.front();
  d.ready.pop_front();
  return true;
}

bool DecoderHasKey(const KeyDecoder& d) {
  for (const auto& ev : d.ready)
    if (ev.kind == InputEvent::kKey) return true;
  return false;
}

bool DecoderHasPartial(const KeyDecoder& d) { return !d.pending.empty(); }

void DecoderTimeout(KeyDecoder& d) {
  std::string& s = d.pending;
  if (s.empty()) return;
  if (static_cast<uint8_t>(s[0]) == 0x1B && s.size() <= 2) {
    if (s.size() == 1) PushKey(d, kKeyEsc);
    else PushKey(d, AltOf(static_cast<uint8_t>(s[1])));
  }
  s.clear();
}

void DecoderReset(KeyDecoder& d) {
  d.pending.clear();
  d.ready.clear();
}
