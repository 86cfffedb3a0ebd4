#include "foundation/description_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// No outside text can forge the header-line marker: control bytes go, TAB becomes a blank,
// line breaks and bytes from 20h up stay.
TEST(DescriptionText, ControlBytesLeaveOutsideText) {
  std::string text = "a\tb\x16\x05\r\nc\x1A\x7F\xB0";
  CleanControlBytes(text);
  EXPECT_EQ(text, "a b\r\nc\x7F\xB0");
}

}  // namespace
