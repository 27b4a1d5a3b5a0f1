// The DOS error code of a host errno. Each dos_* unit that calls the host turns the errno
// it left into this code before it answers: no errno crosses a unit's border.
#pragma once
#include <stdint.h>

uint16_t DosErrorOfErrno(int error);
// The same of errno as the call that has just failed left it.
uint16_t DosLastError();
