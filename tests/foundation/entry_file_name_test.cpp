#include "foundation/entry_file_name.h"

#include <gtest/gtest.h>

namespace {

TEST(EntryFileName, RecognisesNames) {
  struct Case {
    std::string line;
    bool flag_in;
    int result;
    const char* name;
    bool flag_out;
  } cases[] = {
      {"FILE.ZIP 12345 A description\r\n", false, 1, "FILE.ZIP", false},
      {"README Some text\r\n", false, 1, "README", false},
      {"file.zip\r\nNEXT.ZIP X", false, 1, "FILE.ZIP", false},  // ends at its line break
      {"LONGNAME9.ZIP 1\r\n", false, -1, "LONGNAME9.ZIP", false},
      {"FILE.ZIPX 1\r\n", false, -1, "FILE.ZIPX", false},
      {"c:\\dl\\sub\\file.zip 1\r\n", false, 1, "C:\\DL\\SUB\\FILE.ZIP", false},
      {"\\DL\\FILE.ZIP", false, 1, "\\DL\\FILE.ZIP", false},
      {"FI<E.ZIP 1\r\n", false, 0, "", false},
      {"D*R\\FILE.ZIP 1\r\n", false, 0, "", false},  // no wildcards in directories
      {"F*.Z?P 1\r\n", false, 1, "F*.Z?P", false},     // but in names
      {"1:\\FILE.ZIP", false, 0, "", false},           // a drive must be a letter
      {":FILE.ZIP", false, 0, "", false},
      {"A.B.ZIP 1", false, 1, "A.B.ZIP", false},       // split at the last dot
      {"-------- a rule\r\n", false, 1, "", true},
      {"\r\nFILE.ZIP", false, 1, "", true},
      {"\nFILE.ZIP", false, 1, "", true},
      {"   continued\r\n", true, 1, "", true},
      {"   not a name\r\n", false, 0, "", false},
      {"END.TXT", false, 1, "END.TXT", false},  // the name ends the buffer
      {"", true, 0, "", true},
      {std::string(130, 'A') + " 1", false, -1, nullptr, false},  // at most 128 characters taken
      // A TAB separates and indents like a blank; '/' separates directories like '\'.
      {"FILE.ZIP\tA description\r\n", false, 1, "FILE.ZIP", false},
      {"\tcontinued\r\n", true, 1, "", true},
      {"\tnot a name\r\n", false, 0, "", false},
      {"sub/inner.zip 1\r\n", false, 1, "SUB\\INNER.ZIP", false},
      {"/dl/sub/file.zip\t1\r\n", false, 1, "\\DL\\SUB\\FILE.ZIP", false},
      {"D*R/FILE.ZIP 1\r\n", false, 0, "", false},
      // Which bytes a directory piece, a name and an extension may hold.
      {"C:\\D:R\\FILE.ZIP 1", false, 0, "", false},  // no ':' behind the drive
      {"DIR/S?B\\FILE.ZIP 1", false, 0, "", false},   // a wildcard in a later piece
      {"DIR\\FI|E.ZIP 1", false, 0, "", false},
      {"FILE.Z\"P 1", false, 0, "", false},
      {"FI\x01" "E.ZIP 1", false, 0, "", false},  // a control byte
      {"F\x7FLE.ZIP 1", false, 1, "F\x7FLE.ZIP", false},
      {"\x84" "ber.zip 1", false, 1, "\x84" "BER.ZIP", false},  // bytes above 7Fh stay as they are
      {"\\\\FILE.ZIP 1", false, 1, "\\\\FILE.ZIP", false},  // an empty piece
  };
  for (const auto& c : cases) {
    std::string name = "old";
    bool flag = c.flag_in;
    EXPECT_EQ(ParseEntryFileName(c.line, name, flag), c.result) << c.line;
    if (c.name) EXPECT_EQ(name, c.name) << c.line;
    else EXPECT_EQ(name.size(), 128u);
    EXPECT_EQ(flag, c.flag_out) << c.line;
  }
}

}  // namespace
