/*
 * Reads the PC machine's video memory cell by cell and writes it in the snapshot's text form, then
 * lets Screen::Parse build the Screen from it, so that its raw text can be compared with a golden
 * file.
 */
#include "support/machine_screen.h"

#include <stdio.h>

#include "platform/host/pc_cp437.h"
#include "platform/host/pc_machine.h"
#include "platform/pc.h"

namespace zu {

Screen CurrentScreen() {
    uint16_t segment = PcMachineActiveSegment();
    std::string text, attributes;
    for (int row = 0; row < 25; row++) {
        std::string line, hex;
        for (int column = 0; column < 80; column++) {
            // A cell is a character byte followed by its attribute byte, hence column * 2 and the
            // offset + 1 below.
            uint16_t offset = static_cast<uint16_t>(row * kBytesPerRow + column * 2);
            line += Cp437Glyph(PcPeekVideo(segment, offset));
            char pair[3];
            snprintf(pair, sizeof pair, "%02X", PcPeekVideo(segment, offset + 1));
            hex += pair;
        }
        text += line + "\n";
        attributes += hex + "\n";
    }
    uint8_t row, column;
    PcGetCursorPosition(&row, &column);
    std::string cursor = "cursor " + std::to_string(row) + " " + std::to_string(column) +
                         (PcMachineCursorShown() ? " shown" : " hidden") + "\n";
    return Screen::Parse(text + "\n" + attributes + "\n" + cursor);
}

}  // namespace zu
