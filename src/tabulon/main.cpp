// Tabulon: keeps the BBS file base in order and publishes it.
#include "tabulon/tabulon_main.h"

int main(int argc, char** argv) { return TabulonMain(argc, argv); }
