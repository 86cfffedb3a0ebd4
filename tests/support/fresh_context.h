// A fresh run context for every unit test, and the log lines the test's run wrote.
//
// The units keep the state of a run in process-wide records (the settings, the run state, the
// program hooks). The unit test program starts every test from the
// state a new process has (unit_main.cpp calls FreshContext() before each one), so no test
// depends on what another left, in any order. Fixtures may still set up more on top.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

// Resets the settings, the run state and the other records a run fills, and
// sends the log to CapturedLog() (emptied).
void FreshContext();

// The log lines written since the test began, each "<class> <text>".
std::vector<std::string>& CapturedLog();

// The captured lines without the blank behind the class, "<class><text>"; and all of them as
// one text, each line ended by "\n".
std::vector<std::string> CapturedLogUnspaced();
std::string CapturedLogText();

// Whether a captured log line is exactly `line`, starts with `prefix`, or holds `part`.
bool LogHasLine(const std::string& line);
bool LogHasPrefix(const std::string& prefix);
bool LogHasPart(const std::string& part);

// A fixture whose set-up starts from a fresh context (for fixtures that add their own set-up).
class FreshContextTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshContext(); }
};
