/*
 * Runs made-up command lines through ReadCommandLine and checks the settings, the exit code and
 * the error line of the help box. Parse prepares fresh settings and puts RecordBox in place of the
 * message box, so the text lands in g_box_text and no key is awaited.
 */
#include "config/startup.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/config_test_util.h"
#include "foundation/exit_services.h"
#include "foundation/files.h"

namespace {

std::string g_box_text;
int RecordBox(uint8_t, std::string_view, std::string_view text, BoxButtons, int16_t) {
  g_box_text = std::string(text);
  return 0;
}

struct Outcome {
  int code = 0;
  std::string illegal;  // the error line of the help box, without its highlight toggle
};

Outcome Parse(std::vector<const char*> args) {
  FreshConfiguration();
  ExitCalls().show_message_box = RecordBox;
  g_box_text.clear();
  args.insert(args.begin(), "tabulon");
  SetRawCommandLine(static_cast<int>(args.size()), args.data());
  Outcome out;
  try {
    ReadCommandLine();
  } catch (const RunHalt& halt) {
    out.code = halt.code;
    // In "\x7FIllegal parameter -X\r" the CR is at index 21, so 20 characters from index 1 are
    // kept. A plain help box has no leading toggle and leaves the field empty.
    if (!g_box_text.empty() && g_box_text[0] == '\x7F')
      out.illegal = g_box_text.substr(1, g_box_text.find('\r') - 1);
  }
  return out;
}

TEST(CommandLineTest, Options) {
  Outcome o = Parse({"-Cd:\\x\\my.cfg"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(Cfg().config_file_path, "D:\\X\\MY.CFG");

  // Letters after -D are ignored, "-" and "/" are equal, and case does not matter.
  o = Parse({"-Dxyz", "/s", "-m", "-E", "-t", "/W", "-G"});
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(Cfg().dupe_check_requested && Cfg().special_mode && Cfg().add_missing_desc_mode &&
              Cfg().edit_imported_desc_mode && Cfg().debug_mode && Cfg().wait_if_error);
  EXPECT_FALSE(Cfg().ktx_processing);

  o = Parse({"-i=*.zip"});
  EXPECT_EQ(Cfg().import_area_mask, "*.ZIP");
  EXPECT_TRUE(Cfg().import_mode);
  EXPECT_FALSE(Cfg().import_no_desc_only);
  o = Parse({"-I"});
  EXPECT_EQ(Cfg().import_area_mask, "*");
  o = Parse({"-I=A", "-R=B"});  // the leftmost decides the mask
  EXPECT_EQ(Cfg().import_area_mask, "A");
  EXPECT_TRUE(Cfg().import_no_desc_only);
  // The mask is cut to 50 characters. The temporary string lives until Parse has returned, so its
  // pointer stays valid.
  o = Parse({std::string("-I=").append(60, 'x').c_str()});
  EXPECT_EQ(Cfg().import_area_mask, std::string(50, 'X'));
}

TEST(CommandLineTest, HelpAndIllegalArguments) {
  struct Case {
    std::vector<const char*> args;
    const char* illegal;
  };
  // Where "-c" and the path are separate arguments, the box names the path, although "-C" alone is
  // illegal too.
  const Case cases[] = {
      {{"-?"}, ""},
      {{"?"}, ""},
      {{"/?"}, ""},
      {{"-X"}, "Illegal parameter -X"},
      {{"-c", "d:\\x\\my.cfg"}, "Illegal parameter D:\\X\\MY.CFG"},
      {{"-C"}, "Illegal parameter -C"},
      {{"file"}, "Illegal parameter FILE"},
  };
  for (const Case& c : cases) {
    Outcome o = Parse(c.args);
    EXPECT_EQ(o.code, 255) << c.args[0];
    EXPECT_EQ(o.illegal, c.illegal) << c.args[0];
  }
}

}  // namespace
