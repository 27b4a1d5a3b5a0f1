// X00.EXE of the sample release: says what it stands in for.
#include "tools/sample_programs/stand_in.h"

extern "C" uint8_t StandInRun(const uint8_t*) {
    PrintText("X00.EXE: the sample release's stand-in for the X00 serial port driver.\r\n");
    return 0;
}
