// Puts units that keep process-wide state back to the state a new process has, where no record
// assignment reaches it. The programs never call these; the unit tests run many starts,
// configurations and endings in one process and begin every test with them.
#pragma once

// Forgets the routines registered with the configuration's disposal and that it ran.
void ResetConfigurationDisposal();
// Ends a started console unit as at exit and lets InitConsoleUnit start it again.
void ResetConsoleUnit();
// Forgets an exit step installed by an earlier start that never ended.
void ResetExitStep();
