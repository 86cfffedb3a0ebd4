// The configuration reader.
#pragma once

void InitConfigUnit();
// Runs the start-up, then reads the configuration file with its include files.
void ReadConfig();
