// The questions the main run asks the selection lists about the area and division at work.
#pragma once

struct AreaContext;
struct Settings;

// NOPROCESS selects the area: the area is only logged, its list is neither read nor
// rewritten. FILE items never select an area (no file name is given).
bool IsNoProcessArea(const Settings& settings, const AreaContext& where);
