// Tabulon: keeps the BBS file base in order and publishes it.
#include "platform/signals.h"
#include "tabulon/tabulon_main.h"

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  return TabulonMain(argc, argv);
}
