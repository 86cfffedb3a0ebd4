/*
 * Checks how the program reads its command line and takes its place on disk before a run. The
 * command line tests go through Parse(), which calls ReadCommandLine() alone and catches the help
 * box in a recorder. The start-up tests run the whole of StartUp(), mostly through Start(), and
 * look at the current directory, the busy file and the settings it leaves. Both helpers turn a
 * RunHalt into its exit code, with 0 for a normal return. A test whose start succeeds releases the
 * busy file afterwards, since the claim belongs to the process.
 */
#include "tabulon/startup.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/config_test_util.h"
#include "foundation/dates.h"
#include "foundation/defines.h"
#include "foundation/dos_files.h"
#include "foundation/text_search.h"
#include "lifecycle/exit_step_services.h"
#include "platform/dos_path.h"
#include "services/busy_file.h"
#include "support/fresh_context.h"
#include "test_util.h"

namespace {

std::string g_box_text;
// Stands in for the message box: it keeps the text for Parse() and returns at once, so no test
// waits for a key.
int RecordBox(uint8_t, std::string_view, std::string_view text, BoxButtons, int16_t) {
  g_box_text = std::string(text);
  return 0;
}

struct Outcome {
  int code = 0;
  std::string illegal;  // the error line of the help box, without its highlight toggle
};

// Runs the reader on fresh settings with "tabulon" put in front as the program name, so `args`
// holds only what follows it. The settings stay readable in TestSettings() afterwards.
Outcome Parse(std::vector<const char*> args) {
  FreshConfiguration();
  ExitCalls().show_message_box = RecordBox;
  g_box_text.clear();
  args.insert(args.begin(), "tabulon");
  SetRawCommandLine(static_cast<int>(args.size()), args.data());
  Outcome out;
  try {
    ReadCommandLine(TestSettings());
  } catch (const RunHalt& halt) {
    out.code = halt.code;
    // An error line begins with the toggle 0x7F and ends at the first '\r'. For "-X" the '\r' is
    // at index 21, so 20 characters from index 1 are taken: "Illegal parameter -X". Plain help has
    // no toggle in front and leaves `illegal` empty.
    if (!g_box_text.empty() && g_box_text[0] == '\x7F')
      out.illegal = g_box_text.substr(1, g_box_text.find('\r') - 1);
  }
  return out;
}

TEST(CommandLineTest, Options) {
  Outcome o = Parse({"-Cd:\\x\\my.cfg"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(TestSettings().config_file_path, "D:\\X\\MY.CFG");

  // Switches count with either '-' or '/' and in either letter case, and the text behind -D does
  // not make it illegal.
  o = Parse({"-Dxyz", "/s", "-m", "-E", "-t", "/W", "-G"});
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(TestSettings().dupe_check_requested && TestSettings().special_mode && TestSettings().add_missing_desc_mode &&
              TestSettings().edit_imported_desc_mode && TestSettings().debug_mode && TestSettings().wait_if_error);
  EXPECT_FALSE(TestSettings().ktx_processing);

  o = Parse({"-i=*.zip"});
  EXPECT_EQ(TestSettings().import_area_mask, "*.ZIP");
  EXPECT_TRUE(TestSettings().import_mode);
  EXPECT_FALSE(TestSettings().import_no_desc_only);
  o = Parse({"-I"});
  EXPECT_EQ(TestSettings().import_area_mask, "*");
  o = Parse({"-I=A", "-R=B"});  // the leftmost decides the mask
  EXPECT_EQ(TestSettings().import_area_mask, "A");
  EXPECT_TRUE(TestSettings().import_no_desc_only);
  // The temporary string lives until the end of this full expression, so its pointer is good
  // throughout Parse(). The mask of 60 characters is cut to 50 and put in capitals.
  o = Parse({std::string("-I=").append(60, 'x').c_str()});
  EXPECT_EQ(TestSettings().import_area_mask, std::string(50, 'X'));
}

TEST(CommandLineTest, HelpAndIllegalArguments) {
  struct Case {
    std::vector<const char*> args;
    const char* illegal;
  };
  // The path must follow -C without a blank. With a blank it becomes an argument of its own, and
  // the error names that path rather than the bare -c.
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

namespace {

class StartUpTest : public ::testing::Test {
 protected:
  // Runs StartUp() as a new run, with args[0] as the program path. The strings move into args_
  // first, because argv only points at their characters.
  int Start(std::vector<std::string> args) {
    FreshConfiguration();
    // StartUp() halts with 239 when the start time lies before the build date, so an ordinary
    // start needs the present time.
    TestSettings().start_unix_time = CurrentUnixTime();
    ::Run() = RunState{};
    args_ = std::move(args);
    std::vector<const char*> argv;
    for (const std::string& a : args_) argv.push_back(a.c_str());
    SetRawCommandLine(static_cast<int>(argv.size()), argv.data());
    try {
      StartUp(TestSettings());
    } catch (const RunHalt& halt) {
      return halt.code;
    }
    return 0;
  }
  TempDir dir_;
  std::vector<std::string> args_;
};

// Calls StartUp() directly because Start() would overwrite the old time. The program folder does
// not exist either, which alone would give 251; getting 239 shows that the clock is checked first.
TEST_F(StartUpTest, ClockBeforeTheBuildDate) {
  FreshConfiguration();
  const char* argv[] = {"/nowhere/tabulon"};
  SetRawCommandLine(1, argv);
  TestSettings().start_unix_time = DateTimeToUnixTime(DateTimeRec{1999, 5, 29, 12, 0, 0});
  try {
    StartUp(TestSettings());
    ADD_FAILURE();
  } catch (const RunHalt& halt) {
    EXPECT_EQ(halt.code, 239);
  }
  EXPECT_EQ(std::filesystem::current_path(), dir_.path());  // no directory change yet
  // The halt comes before the busy file is claimed. The leading :: is needed because
  // ::testing::Test has a Run() member of its own.
  EXPECT_TRUE(::Run().busy_file_not_ours);
}

TEST_F(StartUpTest, ProgramDirectoryBusyFileAndNames) {
  std::filesystem::create_directory(dir_.path() / "prog");
  ASSERT_EQ(Start({(dir_.path() / "prog" / "tabulon").string(), "-CMY.CFG"}), 0);
  EXPECT_EQ(std::filesystem::current_path(), dir_.path() / "prog");
  // Shown in the DOS form; the host spelling is kept for children.
  const ProgramPlace& place = TestSettings().program_place;
  EXPECT_EQ(place.dir, DosFormOfHostPath((dir_.path() / "prog").string()) + "\\");
  EXPECT_EQ(place.dir.find('/'), std::string::npos);
  EXPECT_EQ(place.host_dir, (dir_.path() / "prog").string() + "/");
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "prog" / "TABULON.BSY"));
  EXPECT_FALSE(::Run().busy_file_not_ours);
  // A name given with -C is kept without a folder, and the index name below has none either;
  // without -C both carry the program folder.
  EXPECT_EQ(TestSettings().config_file_path, "MY.CFG");
  EXPECT_EQ(TestSettings().announce_index_path, "TBNANNO.IDX");
  EXPECT_EQ(TestSettings().platform_bits, kPlatformOs2 | kPlatformOs2Build);
  EXPECT_EQ(TestSettings().begin_line, "Begin TABULON 3.10-Linux (30.May 99)");
  EXPECT_EQ(TestSettings().no_description_text, "<No Description available>");
  EXPECT_EQ(TestSettings().offline_text, "<Not on Disk>");
  ASSERT_NE(FindDefine(TestSettings().define_list, "OS"), nullptr);
  EXPECT_EQ(*FindDefine(TestSettings().define_list, "OS"), "LINUX");
  ASSERT_NE(FindDefine(TestSettings().define_list, "VERSION"), nullptr);
  EXPECT_EQ(*FindDefine(TestSettings().define_list, "VERSION"), "3.10");
  // Only the presence of these defines is checked, not their values.
  for (const char* name : {"FILEPREV", "FILENEXT", "IDXBASE", "IDXPREV", "IDXDEPTH", "IDXNEXT"})
    EXPECT_NE(FindDefine(TestSettings().define_list, name), nullptr) << name;
  ReleaseBusyFile();
}

TEST_F(StartUpTest, ProgramWithoutDirectoryUsesTheCurrentOne) {
  ASSERT_EQ(Start({"tabulon"}), 0);
  const std::string& home = TestSettings().program_place.dir;
  EXPECT_EQ(home, DosFormOfHostPath(dir_.path().string()) + "\\");
  EXPECT_EQ(TestSettings().config_file_path, home + "TABULON.CFG");
  EXPECT_EQ(TestSettings().announce_index_path, home + "TBNANNO.IDX");
  ReleaseBusyFile();
}

// The halt leaves the missing folder as the error context, in DOS form and without the closing
// backslash.
TEST_F(StartUpTest, MissingProgramDirectory) {
  EXPECT_EQ(Start({(dir_.path() / "gone" / "tabulon").string()}), 251);
  EXPECT_EQ(::Run().error_context_text, DosFormOfHostPath((dir_.path() / "gone").string()));
}

TEST_F(StartUpTest, ProgramDirectoryIsTheOneStartedFrom) {
  // Two installations whose folders differ only in case: each run stays in its own, whatever
  // the byte order of the names, started through an absolute or a relative path.
  struct Case {
    const char* folder;
    bool relative;
  };
  for (const Case& c : {Case{"inst", false}, Case{"Inst", false}, Case{"inst", true},
                        Case{"Inst", true}}) {
    const std::filesystem::path base = dir_.path();
    for (const char* f : {"inst", "Inst"}) {
      std::filesystem::create_directories(base / f);
      std::filesystem::remove(base / f / "TABULON.BSY");
    }
    // The round before left the process inside its program folder, where a relative "inst/tabulon"
    // would be looked up one level too deep.
    std::filesystem::current_path(base);
    const std::string program =
        c.relative ? std::string(c.folder) + "/tabulon" : (base / c.folder / "tabulon").string();
    ASSERT_EQ(Start({program}), 0) << program;
    EXPECT_EQ(std::filesystem::current_path(), base / c.folder) << program;
    EXPECT_EQ(TestSettings().program_place.host_dir, (base / c.folder).string() + "/") << program;
    EXPECT_TRUE(std::filesystem::exists(base / c.folder / "TABULON.BSY")) << program;
    // The configuration file named on the DOS text is looked up in the same folder.
    WriteFileBytes(base / c.folder / "TABULON.CFG", c.folder);
    // Both folders give names that differ only in case, so the way back from the DOS text must
    // still find the right one.
    EXPECT_EQ(HostPathOf(TestSettings().config_file_path), (base / c.folder / "TABULON.CFG").string());
    ReleaseBusyFile();
    // The other installation must not have been claimed; its busy file was removed at the top of
    // the round, so one found here would come from this start.
    for (const char* f : {"inst", "Inst"}) {
      if (std::string(f) != c.folder) {
        EXPECT_FALSE(std::filesystem::exists(base / f / "TABULON.BSY")) << program;
      }
    }
  }
}

}  // namespace
