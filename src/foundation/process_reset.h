// Puts the configuration's disposal back to the state a new process has, where no record
// assignment reaches it. The programs never call it; the unit tests run many configurations in
// one process and begin every test with it (the console unit and the exit step have their own
// resets beside them: ResetConsoleUnit, ResetExitStep).
#pragma once

// Forgets the routines registered with the configuration's disposal and that it ran.
void ResetConfigurationDisposal();
