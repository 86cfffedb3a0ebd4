// Kordex: compiles the announce index TBNANNO.IDX from the BBS file base.
#include "kordex/kordex_run.h"

int main(int argc, char** argv) { return RunKordex(argc, argv); }
