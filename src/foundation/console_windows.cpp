#include "foundation/console_windows.h"

void InitConsoleUnit() {}
