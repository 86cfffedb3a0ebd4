// The FTN packet writer.
#pragma once

// Builds the PID kludge line and the tear line that every message carries; once, at start-up.
void BuildPidAndTearLine();
