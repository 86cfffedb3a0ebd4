#include "config/area_file.h"

void InitAreaFileUnit() {}

void ReadAreaFile() {}
