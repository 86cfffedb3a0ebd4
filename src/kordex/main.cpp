// Kordex: compiles the announce index TBNANNO.IDX from the BBS file base.
#include "kordex/kordex_run.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  return RunKordex(argc, argv);
}
