#include "foundation/settings.h"

Settings& Cfg() {
  static Settings settings;
  return settings;
}

void InitServicesUnit() {}

void DisposeConfiguration() {}
