// A fresh run context for every unit test, its settings, and the log lines the test's run wrote.
//
// The units keep some state of a run in process-wide records (the run state, the program
// hooks); the settings are handed to them by whoever runs the job, here the test, which takes
// TestSettings() (or a Settings of its own). The unit test program starts every test from the
// state a new process has (unit_main.cpp calls FreshContext() before each one), so no test
// depends on what another left, in any order. Fixtures may still set up more on top.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/settings.h"

// Resets the test's settings, the run state and the other records a run fills, and sends the
// log to CapturedLog() (emptied).
void FreshContext();

// The settings of the test at work, with their defaults when it begins: what the test hands
// the units it tests, and what its helpers (a test area, a test run context) hand them.
Settings& TestSettings();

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
