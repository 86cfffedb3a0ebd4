/*
 * Checks reading and writing a description held in a file's user..COMMENTS attribute. The tests
 * set raw attribute values on files in a temporary directory, then compare what the functions
 * return and store. A value is five 16-bit words, the last giving the text length, followed by the
 * text.
 */
#include "foundation/ext_attr.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/xattr_test_util.h"
#include "test_util.h"

namespace {

// Emits each word low byte first, so 0xFFDF becomes DF FF whatever the byte order of the host.
std::string Words(std::initializer_list<int> words) {
  std::string out;
  for (int w : words) {
    out += static_cast<char>(w & 0xFF);
    out += static_cast<char>((w >> 8) & 0xFF);
  }
  return out;
}

const std::string kOurs = Words({0xFFDF, 0, 1, 0xFFFD, 5}) + "Hello";

struct ReadCase {
  const char* what;
  std::string other;     // value of user.mime, empty: none
  bool has_comments;
  std::string comments;  // value of user..COMMENTS
  // 0 means the file has some attribute, even if no text could be taken from it; 1 means it has
  // none, and -1 is returned for a missing file.
  int rc;
  std::string text;      // "old" stays when nothing is read
};

TEST(ExtAttr, ReadCommentsTakesOnlyWellFormedValues) {
  TempDir tmp;
  REQUIRE_USER_XATTRS(tmp.path());
  const ReadCase cases[] = {
      {"no attributes at all", "", false, "", 1, "old"},
      {"another attribute only", "text/plain", false, "", 0, "old"},
      {"ours", "", true, kOurs, 0, "Hello"},
      {"single ASCII value of another program", "", true, Words({0xFFFD, 5}) + "Hello", 0, "old"},
      {"shorter than the header", "", true, Words({0xFFDF, 0, 1, 0xFFFD}), 0, "old"},
      {"length beyond the value", "", true, Words({0xFFDF, 0, 1, 0xFFFD, 40}) + "Hello", 0,
       "old"},
      {"count 0", "", true, Words({0xFFDF, 0, 0, 0xFFFD, 5}) + "Hello", 0, "old"},
      {"empty text", "", true, Words({0xFFDF, 0, 1, 0xFFFD, 0}), 0, ""},
      {"code page ignored", "", true, Words({0xFFDF, 437, 1, 0xFFFD, 2}) + "Hi", 0, "Hi"},
  };
  int n = 0;
  for (const ReadCase& c : cases) {
    // A new file for each row keeps attributes set by one row out of the next.
    const auto file = tmp.path() / ("F" + std::to_string(n++) + ".ZIP");
    WriteFileBytes(file, "x");
    if (!c.other.empty()) {
      ASSERT_TRUE(SetUserAttr(file, "mime", c.other));
    }
    if (c.has_comments) {
      ASSERT_TRUE(SetUserAttr(file, ".COMMENTS", c.comments));
    }
    std::string text = "old";
    EXPECT_EQ(ReadCommentsEA(file.filename().string(), text), c.rc) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(HasExtAttributes(file.filename().string()), c.rc == 0) << c.what;
  }
  std::string text;
  EXPECT_EQ(ReadCommentsEA("MISSING.ZIP", text), -1);
}

TEST(ExtAttr, ReadIsCutToTheCallersRoom) {
  std::string text;
  // The stored length is 5 but the room is 3, so the text is cut and the call still succeeds.
  ASSERT_TRUE(ParseCommentsValue(kOurs, text, 3));
  EXPECT_EQ(text, "Hel");
  const std::string big = Words({0xFFDF, 0, 1, 0xFFFD, 9000}) + std::string(9000, 'a');
  ASSERT_TRUE(ParseCommentsValue(big, text, kCommentsTextRoom));
  EXPECT_EQ(text.size(), kCommentsTextRoom);
}

TEST(ExtAttr, WriteReplacesCommentsAndKeepsOthers) {
  TempDir tmp;
  REQUIRE_USER_XATTRS(tmp.path());
  WriteFileBytes(tmp.path() / "A.ZIP", "x");
  ASSERT_TRUE(SetUserAttr(tmp.path() / "A.ZIP", "mime", "text/plain"));
  ASSERT_TRUE(SetUserAttr(tmp.path() / "A.ZIP", ".COMMENTS", Words({0xFFFD, 3}) + "old"));
  // The lower-case name has to find A.ZIP on disk.
  ASSERT_EQ(WriteCommentsEA("a.zip", "New text"), 0);
  EXPECT_EQ(GetUserAttr(tmp.path() / "A.ZIP", ".COMMENTS"),
            Words({0xFFDF, 0, 1, 0xFFFD, 8}) + "New text");
  EXPECT_EQ(GetUserAttr(tmp.path() / "A.ZIP", "mime"), "text/plain");

  // A file without attributes gets the one value; an empty description is a 10-byte value.
  WriteFileBytes(tmp.path() / "B.ZIP", "x");
  ASSERT_EQ(WriteCommentsEA("B.ZIP", ""), 0);
  EXPECT_EQ(GetUserAttr(tmp.path() / "B.ZIP", ".COMMENTS"), Words({0xFFDF, 0, 1, 0xFFFD, 0}));
  // Counts the user attributes listed, proving that the write added exactly one.
  EXPECT_EQ(ShellOutput("getfattr -d --absolute-names '" + (tmp.path() / "B.ZIP").string() +
                        "' | grep -c '^user\\.'"),
            "1\n");

  EXPECT_EQ(WriteCommentsEA("GONE.ZIP", "x"), -1);
  // 70000 is more than the 16-bit length word can hold (65535), so the write is refused.
  EXPECT_EQ(WriteCommentsEA("B.ZIP", std::string(70000, 'a')), -3);
}

}  // namespace
