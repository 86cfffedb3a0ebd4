#include "config/config_reader.h"

void InitConfigUnit() {}

void ReadConfig() {}
