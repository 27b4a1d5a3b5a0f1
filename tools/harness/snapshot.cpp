// Snapshot, keyboard and plain-line texts of the PC machine, for the scripted console.
#include "tools/harness/snapshot.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "platform/host/pc_cp437.h"
#include "platform/host/pc_machine.h"
#include "platform/pc.h"
#include "tools/harness/console_options.h"
#include "tools/harness/key_script.h"

namespace {

// Turns the PC machine's current screen, cursor and keyboard buffer into text. The machine is
// shared state rather than a parameter, so it must hold the wanted state before a text function is
// called. Screen texts go through the cell helpers and RowGlyphs; WriteTextFile stores any
// finished text.
const int kRows = 25;
const int kColumns = 80;
const int kBufferKeys = 16;

// Neither index is checked; callers keep them within the 25 by 80 page.
const uint8_t* Cell(int row, int column) {
    return PcMachineActiveVideo() + row * kBytesPerRow + column * kBytesPerCell;
}

uint8_t CellCharacter(int row, int column) { return Cell(row, column)[0]; }
uint8_t CellAttribute(int row, int column) { return Cell(row, column)[1]; }

std::string RowGlyphs(int row, int columns) {
    std::string line;
    for (int column = 0; column < columns; column++) line += Cp437Glyph(CellCharacter(row, column));
    return line;
}

}  // namespace

std::string SnapshotText() {
    std::string text;
    for (int row = 0; row < kRows; row++) text += RowGlyphs(row, kColumns) + "\n";
    text += "\n";
    for (int row = 0; row < kRows; row++) {
        // Two digits and the NUL; a row is 160 digits with no separators.
        char hex[3];
        for (int column = 0; column < kColumns; column++) {
            snprintf(hex, sizeof hex, "%02X", CellAttribute(row, column));
            text += hex;
        }
        text += "\n";
    }
    uint8_t row, column;
    PcGetCursorPosition(&row, &column);
    char cursor[48];
    snprintf(cursor, sizeof cursor, "\ncursor %d %d %s\n", row, column,
             PcMachineCursorShown() ? "shown" : "hidden");
    return text + cursor;
}

std::string KeyboardText() {
    uint16_t keys[kBufferKeys];
    int count = PcMachineBufferCount();
    for (int i = 0; i < count; i++) keys[i] = PcMachineBufferAt(i);
    char notation[1024];
    KeyScriptNotation(keys, count, notation, sizeof notation);
    return notation;
}

std::string PlainLinesText() {
    uint8_t cursorRow, cursorColumn;
    PcGetCursorPosition(&cursorRow, &cursorColumn);
    int lastRow = kRows - 1;
    // Cursor at row 5, column 0 ends with row 4; at column 3, row 5 counts too. At 0,0 this gives
    // -1 and the text stays empty; a cursor below the screen keeps all 25 rows.
    if (cursorRow < kRows) lastRow = cursorColumn > 0 ? cursorRow : cursorRow - 1;
    std::string text;
    for (int row = 0; row <= lastRow; row++) {
        // Zero cells count as blanks; an empty row still gives its newline.
        int used = kColumns;
        while (used > 0 && (CellCharacter(row, used - 1) == ' ' || CellCharacter(row, used - 1) == 0)) used--;
        text += RowGlyphs(row, used) + "\n";
    }
    return text;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    bool written = file != nullptr && fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed write.
    if (file != nullptr && fclose(file) != 0) written = false;
    if (!written) fprintf(stderr, "%s: cannot write %s: %s\n", HarnessName(), path.c_str(), strerror(errno));
    return written;
}
