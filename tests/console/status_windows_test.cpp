#include "console/status_windows.h"

#include <gtest/gtest.h>

#include "console/run_display.h"
#include "console_test_util.h"

namespace {

TEST(ProgressBarTest, PercentAndCells) {
  struct Case {
    uint32_t done, total;
    int percent, cells;
  };
  const Case cases[] = {
      {0, 0, 0, 0},      {5, 0, 0, 0},       {1, 100, 1, 0},   {2, 100, 2, 1},
      {1, 3, 34, 11},    {2, 3, 67, 21},     {100, 100, 100, 31},
      {4'000'000'000u, 4'000'000'000u, 100, 31},  // no overflow above 21 MB
      {1'000'000'000u, 4'000'000'000u, 25, 8},
  };
  for (const Case& c : cases) {
    int percent = ProgressPercent(c.done, c.total);
    EXPECT_EQ(percent, c.percent) << c.done << "/" << c.total;
    EXPECT_EQ(ProgressCells(percent), c.cells) << c.done << "/" << c.total;
  }
}

TEST(ProgressBarTest, FrameAndEmptyBar) {
  EXPECT_EQ(kProgressFrameLine, "\x7F" + std::string(40, '\xCD'));
  EXPECT_EQ(kProgressBarLine, "\x7F\xED " + std::string(32, '\xDB'));
}

TEST(ProgressBarTest, SlotsRememberWhatTheyDrew) {
  StartProgressBar("", "", 3);
  EXPECT_EQ(StatusSlots()[3].percent_shown, 0);
  UpdateProgressBar(50, 100, 3);
  EXPECT_EQ(StatusSlots()[3].percent_shown, 50);
  EXPECT_EQ(StatusSlots()[3].cells_drawn, 16);
  UpdateProgressBar(10, 100, 3);  // never shrinks
  EXPECT_EQ(StatusSlots()[3].percent_shown, 50);
  EXPECT_EQ(StatusSlots()[3].cells_drawn, 16);
  StartProgressBar("    ", "", 4);
  UpdateProgressBar(100, 100, 4);
  EXPECT_EQ(StatusSlots()[4].percent_shown, kNoPercentField);
  EXPECT_EQ(StatusSlots()[4].cells_drawn, 31);
}

// The banner's marks go to the banner window the display was given, wherever the run writes;
// a display without a banner window shows none.
TEST_F(ConsoleTest, BannerMarksGoToTheBannerWindowOfTheDisplay) {
  struct Case {
    const char* what;
    bool with_banner;
  } cases[] = {{"banner", true}, {"no banner", false}};
  for (const Case& c : cases) {
    CloseAllWindows();
    ScreenClear();
    const int banner = OpenWindow({1, 1, 80, 5}, kFrameSingle, 7);
    const int main = OpenWindow({1, 6, 80, 16}, kFramePlain, 2);
    ConsoleDisplay display(main, c.with_banner ? banner : -1);
    display.MarkDebugMode();
    display.ShowFreeMemory();
    const bool marked = RowText(1).find("[DEBUG]") != std::string::npos;
    EXPECT_EQ(marked, c.with_banner) << c.what;
    // The free-memory figure ends in column 71 of the banner's third row.
    const std::string figure = RowText(3, 67, 5);
    EXPECT_EQ(figure.find_first_not_of(' ') != std::string::npos, c.with_banner) << c.what;
    EXPECT_EQ(CurrentWindowNumber(), main) << c.what;  // the run's window stays current
  }
}

}  // namespace
