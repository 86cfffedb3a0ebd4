// The FTN packet writer.
#pragma once

void InitPacketUnit();
