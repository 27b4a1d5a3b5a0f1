// ROROVE.EXE of the sample release: says what it stands in for.
#include "tools/sample_programs/stand_in.h"

extern "C" uint8_t StandInRun(const uint8_t*) {
    PrintText("ROROVE.EXE: the sample release's stand-in for ROROVE of Q'Varlin 1.54.\r\n");
    return 0;
}
