#include "interchange/packet_writer.h"

// The packet writer keeps no state that needs setting up before the configuration is read.
void InitPacketUnit() {}
