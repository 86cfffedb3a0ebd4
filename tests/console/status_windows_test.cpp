#include "console/status_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/run_display.h"
#include "console_test_util.h"

namespace {

// Every cell of the screen: its character, then its attribute.
std::string ScreenCells() {
  std::string cells;
  for (int row = 0; row < kScreenRows; ++row)
    for (int col = 0; col < kScreenCols; ++col) {
      cells += static_cast<char>(CharAt(row, col));
      cells += static_cast<char>(AttrAt(row, col));
    }
  return cells;
}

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

// The bar's cells look the same whether the run reaches a figure in one jump or a percent at
// a time: the cells a jump adds are written together, with the highlight each would have had.
TEST_F(ConsoleTest, ProgressBarCellsAreTheSameInOneJumpOrInSteps) {
  const auto snapshot = ScreenCells;
  // `one_by_one`: each cell of the last figure written alone, highlighted, over the bar.
  const auto draw = [&](const std::vector<uint32_t>& figures, bool one_by_one = false) {
    CloseAllWindows();
    ScreenClear();
    StatusSlots()[5].window_number = OpenWindow({1, 10, 50, 4}, kFrameSingle, 7);
    StartProgressBar("", "", 5);
    for (const uint32_t done : figures) UpdateProgressBar(done, 100, 5);
    const int last_cell = ProgressCells(ProgressPercent(figures.back(), 100));
    if (one_by_one && last_cell > 0)
      for (int pos = 0; pos <= last_cell; ++pos) WriteAt(6 + pos, 1, "~\x7F\xFE");
    const std::string cells = snapshot();
    StatusSlots()[5].window_number = -1;
    return cells;
  };
  for (const uint32_t last : {1u, 2u, 37u, 50u, 100u}) {
    std::vector<uint32_t> steps;
    for (uint32_t done = 1; done <= last; ++done) steps.push_back(done);
    const std::string jumped = draw({last});
    EXPECT_TRUE(jumped == draw(steps)) << "in steps to " << last;
    EXPECT_TRUE(jumped == draw({last}, true)) << "cell by cell to " << last;
    // Every cell up to the figure's last one is drawn (the first with the second).
    const int cells = ProgressCells(ProgressPercent(last, 100));
    int drawn = 0;
    for (std::size_t i = 0; i < jumped.size(); i += 2) drawn += jumped[i] == '\xFE' ? 1 : 0;
    EXPECT_EQ(drawn, cells > 0 ? cells + 1 : 0) << last;
  }
}

// The figure and the bar after every update are what writing the whole figure and each new
// cell alone would show (characters, attributes and where the window's cursor stands), whether
// the figure moves a percent at a time, jumps over digits or stays.
TEST_F(ConsoleTest, ProgressFigureAndBarLookAsIfWrittenWholeAfterEveryUpdate) {
  // The cells and where the current window's cursor stands.
  const auto screen = [] {
    return ScreenCells() + std::to_string(GetCursorColumn()) + "," + std::to_string(GetCursorRow());
  };
  const auto start = [] {
    CloseAllWindows();
    ScreenClear();
    StatusSlots()[6].window_number = OpenWindow({1, 10, 50, 4}, kFrameSingle, 7);
    StartProgressBar("", "", 6);
  };
  struct Case {
    const char* what;
    uint32_t total;
    std::vector<uint32_t> figures;
  };
  std::vector<uint32_t> every;
  for (uint32_t done = 0; done <= 100; ++done) every.push_back(done);
  std::vector<uint32_t> bytes;  // many updates per percent, as a file read shows them
  for (uint32_t done = 0; done <= 3000; done += 7) bytes.push_back(done);
  const Case cases[] = {
      {"a percent at a time", 100, every},
      {"many updates per percent", 3000, bytes},
      {"over the tens and the hundred", 100, {9, 10, 19, 20, 99, 100}},
      {"jumps", 100, {5, 37, 100}},
      {"the same figure again", 100, {0, 0, 50, 50, 49, 51}},
      {"one jump to the end", 100, {100, 100}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> updated;
    start();
    for (const uint32_t done : c.figures) {
      UpdateProgressBar(done, c.total, 6);
      updated.push_back(screen());
    }
    // The same figures drawn whole: the figure at each new percent, then each new cell alone.
    start();
    int percent_shown = 0, cells_drawn = 0;
    for (std::size_t i = 0; i < c.figures.size(); ++i) {
      const int percent = ProgressPercent(c.figures[i], c.total);
      if (percent > percent_shown) {
        std::string figure = std::to_string(percent);
        figure.insert(0, 3 - figure.size(), ' ');
        WriteAt(1, 1, "\x7F\xED" + figure + "%");
        percent_shown = percent;
      }
      const int cells = ProgressCells(percent);
      if (cells > cells_drawn) {
        for (int pos = cells_drawn; pos <= cells; ++pos) WriteAt(6 + pos, 1, "~\x7F\xFE");
        cells_drawn = cells;
      }
      EXPECT_TRUE(updated[i] == screen()) << c.what << ", update " << i << " (" << c.figures[i] << ")";
    }
    StatusSlots()[6].window_number = -1;
  }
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
