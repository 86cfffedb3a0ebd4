// PLACEHOLDER until the packet writer lands: the start-up calls it; it builds nothing yet.
// The unit that owns the packet writer replaces this file with the real routine.
#include "interchange/packet_writer.h"

void BuildPidAndTearLine() {}
