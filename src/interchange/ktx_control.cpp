#include "interchange/ktx_control.h"

// The control-file processing keeps no state that needs setting up at program start.
void InitKtxUnit() {}
