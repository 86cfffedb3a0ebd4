/*
 * Turns numbers into padded, grouped, hexadecimal or picture-shaped text and parses integers back.
 * Picture formatting has two stages: ReadPicture strips the trailing codes and scales the value,
 * then FillPicture merges the digits in from the right. Whole numbers without a scaling code skip
 * the floating-point step.
 */
#include "foundation/text_numbers.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "foundation/short_text.h"
#include "foundation/text_search.h"

// Text already as wide as asked comes back uncut, and a mode other than 0 or 1 adds nothing.
std::string PadStr(std::string_view text, int width, int mode) {
  std::string out(text);
  if (width > static_cast<int>(kMaxText)) width = static_cast<int>(kMaxText);
  if (static_cast<int>(out.size()) >= width) return out;
  std::size_t blanks = static_cast<std::size_t>(width) - out.size();
  if (mode == 0) out.append(blanks, ' ');
  if (mode == 1) out.insert(0, blanks, ' ');
  return out;
}

// Blanks go alternately in front and behind, front first, so an odd one lands in front: "AB" at
// width 5 gets two before and one after.
std::string CenterStr(std::string_view text, int width) {
  std::string out(text);
  if (width > static_cast<int>(kMaxText)) width = static_cast<int>(kMaxText);
  bool front = true;
  while (static_cast<int>(out.size()) < width) {
    if (front)
      out.insert(out.begin(), ' ');
    else
      out.push_back(' ');
    front = !front;
  }
  return out;
}

std::string IntToStr(int32_t value) { return std::to_string(value); }

std::string IntToStrZero(int32_t value, int width) {
  if (width <= 0) return {};
  std::string digits = IntToStr(value);
  std::size_t w = static_cast<std::size_t>(width) > kMaxText ? kMaxText : width;
  if (digits.size() < w) digits.insert(0, w - digits.size(), '0');
  // Keeps the lowest digits when the number is too long: 12345 at width 3 gives 345.
  return digits.substr(digits.size() - w);
}

std::string IntToHex(uint32_t value, int n) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Shifting a 32-bit value by 32 or more is undefined, so places from the ninth on are written as
  // '0' directly.
  for (int i = n - 1; i >= 0; --i) out += i < 8 ? kHex[(value >> (4 * i)) & 0xF] : '0';
  return out;
}

std::string FormatLongInt(int32_t value, int width, int flags) {
  std::string text;
  // Groups are split off from the right: 1234567 yields ".567", then ".234.567", then "1.234.567".
  // Negative values stay ungrouped.
  if ((flags & kFormatThousands) && value >= 1000) {
    int32_t rest = value;
    while (rest >= 1000) {
      text = "." + IntToStrZero(rest % 1000, 3) + text;
      rest /= 1000;
    }
    text = IntToStr(rest) + text;
  } else {
    text = IntToStr(value);
  }
  return PadStr(text, width, (flags & kFormatLeft) ? 0 : 1);
}

namespace {

// The picture with the codes at its end taken off (each K or M divides `value`, R aligns right),
// its width before '_' becomes a blank.
struct PictureText {
  std::string text;
  std::size_t width = 0;
  bool right = false;
};

PictureText ReadPicture(std::string_view picture_in, double* value) {
  PictureText picture{UpperCaseStr(picture_in)};
  while (!picture.text.empty()) {
    const char code = picture.text.back();
    if (code == kPictureKilo && value != nullptr)
      *value /= 1024.0;
    else if (code == kPictureMega && value != nullptr)
      *value /= 1048576.0;
    else if (code == kPictureRight)
      picture.right = true;
    else
      break;
    picture.text.pop_back();
  }
  picture.width = picture.text.size();
  for (char& c : picture.text)
    if (c == '_') c = ' ';
  return picture;
}

// The digits put into the picture: picture and digits walked from their ends, each '#' taking
// a digit, digits left over in front.
std::string FillPicture(const PictureText& picture, std::string_view digits) {
  std::string out;
  std::size_t p = picture.text.size(), d = digits.size();
  // Stops when the digits run out, so separators further left are not written: "###.###" with 12
  // gives "12", with 1234 gives "1.234".
  while (p > 0 && d > 0) {
    char c = picture.text[--p];
    if (c == '#')
      out.insert(out.begin(), digits[--d]);
    else
      out.insert(out.begin(), c);
  }
  // A picture that is too short loses no digits here: "##" with 1234 gives "1234".
  out.insert(0, digits, 0, d);  // digits left over stay in front
  if (picture.right && out.size() < picture.width)
    out.insert(0, picture.width - out.size(), ' ');
  CutTextInPlace(out);
  return out;
}

// Looks backwards past alignment codes only; a scaling letter further inside the picture does not
// count.
bool ScalesTheValue(std::string_view picture) {
  for (auto it = picture.rbegin(); it != picture.rend(); ++it) {
    if (*it == kPictureKilo || *it == kPictureMega) return true;
    if (*it != kPictureRight) return false;
  }
  return false;
}

}  // namespace

std::string FormatRealPicture(double value, std::string_view picture_in) {
  const PictureText picture = ReadPicture(picture_in, &value);
  // The nearest whole number, a half going to the even neighbour.
  int old_mode = std::fegetround();
  // nearbyint follows the current rounding mode, so the mode is set for this call and the caller's
  // is put back afterwards.
  std::fesetround(FE_TONEAREST);
  double whole = std::nearbyint(value) + 0.0;  // + 0.0 turns -0 into 0
  std::fesetround(old_mode);
  // The largest double prints as 309 digits, so sign and terminator fit too.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", whole);
  return FillPicture(picture, buf);
}

std::string FormatLongPicture(int32_t value, std::string_view picture) {
  // Unscaled, the value is its own nearest whole number: its decimal digits go in as they are.
  if (ScalesTheValue(picture)) return FormatRealPicture(static_cast<double>(value), picture);
  char buf[16];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars writes no terminator, so the length comes from its end pointer.
  return FillPicture(ReadPicture(picture, nullptr), std::string_view(buf, end - buf));
}

// Accepts leading blanks, one sign and a '$' for hexadecimal, in that order. Returns def when no
// digit follows, on a foreign character (a trailing blank included) and on overflow.
int32_t StrToIntDef(std::string_view text, int16_t def) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return def;
  // Decimal numbers must fit 32 signed bits, hexadecimal ones 32 bits (FFFFFFFF is -1).
  const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return def;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Testing after each digit keeps v within 32 bits before the next multiplication, so the
    // 64-bit value cannot wrap.
    if (v > limit) return def;
  }
  uint32_t bits = static_cast<uint32_t>(v);
  // Negating as unsigned avoids signed overflow for -2147483648, whose magnitude does not fit
  // int32_t.
  return static_cast<int32_t>(negative ? 0u - bits : bits);
}
