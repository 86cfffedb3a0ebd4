// The monitor pipe: every log message also goes to a connected monitoring program.
#pragma once

void InitMonitorPipeUnit();
