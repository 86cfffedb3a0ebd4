// The reader of the BBS area file.
#pragma once

void InitAreaFileUnit();
// Reads the area file into the division and area records.
void ReadAreaFile();
