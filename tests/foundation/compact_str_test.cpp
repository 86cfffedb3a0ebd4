#include "foundation/compact_str.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Texts around the 15 bytes that fit inside the field, with copies, moves, assignments over
// each other and back: every field holds its text, and a shared text goes with its last user.
TEST(CompactStr, HoldsTextsOfEverySizeAndSharesLongOnes) {
  const std::size_t shared_before = CompactStr::SharedCount();
  const std::vector<std::string> texts = {
      "", "A", "FILE.ZIP", "12345678.ZIP", std::string(14, 'x'), std::string(15, 'y'),
      std::string(16, 'z'), "\\FILES\\AREA\\SUB\\", std::string(255, 'w'),
      std::string("NUL\0INSIDE", 10)};
  for (const std::string& text : texts) {
    CompactStr a(text);
    EXPECT_EQ(a.size(), text.size()) << text;
    EXPECT_EQ(std::string(a), text);
    EXPECT_EQ(a, text);
    EXPECT_EQ(std::string(a.c_str()), text.substr(0, text.find('\0')));
    CompactStr b = a;
    CompactStr c;
    c = a;
    CompactStr d = std::move(b);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(c, d);
    c = std::string("other");
    EXPECT_EQ(c, "other");
    d = d.view();  // its own text
    EXPECT_EQ(d, text);
    EXPECT_EQ("<" + d + ">", "<" + text + ">");
    EXPECT_EQ(d + '!', text + "!");
  }
  {
    // Many fields of one long text share one copy of it.
    std::vector<CompactStr> fields(1000, CompactStr(std::string("\\FILES\\CDROM\\DISC1\\")));
    EXPECT_EQ(CompactStr::SharedCount(), shared_before + 1);
    fields.emplace_back(std::string("\\FILES\\CDROM\\DISC2\\"));
    EXPECT_EQ(CompactStr::SharedCount(), shared_before + 2);
    fields.resize(1);
    EXPECT_EQ(CompactStr::SharedCount(), shared_before + 1);
  }
  EXPECT_EQ(CompactStr::SharedCount(), shared_before);
}

TEST(CompactStr, ComparesAsItsText) {
  const CompactStr a("A.ZIP"), b("B.ZIP"), long_a(std::string(20, 'a'));
  EXPECT_LT(a, b);
  EXPECT_LT(a, "AA.ZIP");
  EXPECT_GT(long_a, a);
  EXPECT_NE(a, b);
  EXPECT_EQ(std::string("A.ZIP"), a);
  EXPECT_TRUE(std::string_view("B.ZIP") == b);
}

}  // namespace
