// The program's directory: where the run was started and where its files are.
#pragma once

// Records the start directory, takes the program's directory from the name it was started
// with (the current one when it names none), changes into it (251 when that fails) and
// names it absolutely in HomeDir, with a trailing backslash.
void SetProgramDirectories();
