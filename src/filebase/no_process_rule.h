// The questions the main run asks the selection lists about the current area and division.
#pragma once

// NOPROCESS selects the current area: the area is only logged, its list is neither read nor
// rewritten. FILE items never select an area (no file name is given).
bool IsNoProcessArea();
