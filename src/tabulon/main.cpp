// Tabulon: keeps the BBS file base in order and publishes it.
#include "platform/signals.h"
#include "platform/system_facts.h"
#include "tabulon/tabulon_main.h"

int main(int argc, char** argv) {
  ShareOneMemoryHeap();
  IgnoreFileSizeSignal();
  return TabulonMain(argc, argv);
}
