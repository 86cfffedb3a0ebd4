// The program's directory: where the run was started and where its files are.
#pragma once

// Records the start directory, takes the program's directory from the name it was started
// with, as spelled (the current one when it names none), changes into it (251 when that
// fails), keeps its host path and names it absolutely in HomeDir in the DOS form, with a
// trailing backslash. Names built on HomeDir are looked up in that very directory.
void SetProgramDirectories();
