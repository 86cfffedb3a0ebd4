#include "foundation/monitor_pipe.h"

void InitMonitorPipeUnit() {}
