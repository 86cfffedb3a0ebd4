// Console windows and text output.
#pragma once

// Saves the screen, binds output to the window text device and installs break handling.
void InitConsoleUnit();
