// The end of the run with its interchange routines: lists sent as packets, the new-mail
// notify step asking whether a packet was written, and the EXECUTE commands.
#pragma once

void InstallRunEndWiring();
