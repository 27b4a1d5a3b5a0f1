// The environment and the command line, as the language runtime offers them.
#pragma once
#include "platform/runtime/text.h"

// The value of an environment variable (name compared without regard to case), or the
// empty text when it is not set.
Text GetEnv(const Text& name);
// The program's command tail from the PSP, without its length byte and CR.
Text CommandTail();
