// The program's directory: where the run was started and where its files are.
#pragma once

#include "foundation/program_place.h"

// Records the start directory, takes the program's directory from the name it was started
// with, as spelled (the current one when it names none), changes into it (251 when that
// fails) and returns it: its host path, and its absolute name in the DOS form with a trailing
// backslash. Names built on that DOS name are looked up in that very directory.
ProgramPlace SetProgramDirectories();
