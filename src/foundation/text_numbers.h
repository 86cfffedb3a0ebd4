// Widths, number texts and number pictures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Picture codes at the end of a compiled number picture.
constexpr char kPictureMega = 0x02;   // divide by 1048576
constexpr char kPictureRight = 0x04;  // right alignment
constexpr char kPictureKilo = 0x05;   // divide by 1024

// Mode 0 appends blanks up to the width, mode 1 puts them in front; other modes change
// nothing; a text already as wide is returned unchanged.
std::string PadStr(std::string_view text, int width, int mode);

// Adds one blank in front, then one behind, alternately, until the width is reached.
std::string CenterStr(std::string_view text, int width);

// Decimal text of a signed 32-bit number.
std::string IntToStr(int32_t value);

// Decimal text padded in front with "0" to the width, then its last width characters.
std::string IntToStrZero(int32_t value, int width);

// Exactly n upper-case hexadecimal digits of the value, most significant first; higher digits
// are dropped.
std::string IntToHex(uint32_t value, int n);

// Flag bits of FormatLongInt.
constexpr int kFormatThousands = 1;  // bit 0: "." between groups of three digits
constexpr int kFormatLeft = 2;       // bit 1: pad behind instead of in front

// The decimal text of the value, with "." thousands separators under flag bit 0 (values of
// at least 1000 only), padded with blanks to the width (in front, behind under flag bit 1).
std::string FormatLongInt(int32_t value, int width, int flags);

// The value written into a compiled number picture: trailing codes 5 and 2 divide by 1024 and
// 1048576, code 4 right-aligns; '#' takes a digit of the value rounded half to even, every
// other picture character is put between the digits; a number never loses digits.
std::string FormatRealPicture(double value, std::string_view picture);
std::string FormatLongPicture(int32_t value, std::string_view picture);

// The 32-bit value of the text, or the default (sign-extended) when the text is not a valid
// number: optional leading blanks, an optional + or -, then decimal digits or '$' and
// hexadecimal digits (either case), nothing after them, no overflow. An empty text is invalid.
// Hexadecimal numbers take up to 32 bits (FFFFFFFF reads as -1).
int32_t StrToIntDef(std::string_view text, int16_t def);
