/*
 * Turns snapshot text into a grid of cells and a cursor position, refusing anything that departs
 * from the fixed line layout. The layout is checked first, then character row N and attribute row
 * N are read in the same pass, each filling its half of the same cells. The row parsers write into
 * the grid by index, so it must have its full size before they run. Parsing stops at the first
 * fault, which may leave the snapshot partly filled.
 */
#include "screen_svg/screen_snapshot.h"

#include <stdio.h>
#include <stdlib.h>

#include <sstream>

namespace {

const int kHexDigitsPerCell = 2;
const char kBlank = ' ';

// Decodes one UTF-8 character at text[*at] and moves past it; false on a malformed one.
bool NextCodePoint(const std::string& text, size_t* at, uint32_t* codePoint) {
    uint8_t lead = static_cast<uint8_t>(text[*at]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    // Checked before any following byte is read, so a character cut off by the end of the line is
    // refused.
    if (length == 0 || *at + length > text.size()) return false;
    // Keeps the lead byte's payload bits: for E2 94 80 the mask is 0x0F, leaving 2, and the two
    // following bytes make it 0x94 and then 0x2500.
    uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; i++) {
        uint8_t next = static_cast<uint8_t>(text[*at + i]);
        if ((next & 0xC0) != 0x80) return false;
        value = (value << 6) | (next & 0x3F);
    }
    *at += length;
    *codePoint = value;
    return true;
}

bool ParseCharacterRow(const std::string& line, int row, ScreenSnapshot* snapshot, std::string* error) {
    size_t at = 0;
    for (int column = 0; column < kScreenColumns; column++) {
        uint32_t character = kBlank;
        // A line that ends early leaves the remaining columns blank.
        if (at < line.size() && !NextCodePoint(line, &at, &character)) {
            *error = "row " + std::to_string(row) + ": not UTF-8 at column " + std::to_string(column);
            return false;
        }
        snapshot->cells[row * kScreenColumns + column].character = character;
    }
    if (at < line.size()) {
        *error =
            "row " + std::to_string(row) + ": more than " + std::to_string(kScreenColumns) + " characters";
        return false;
    }
    return true;
}

bool ParseAttributeRow(const std::string& line, int row, ScreenSnapshot* snapshot, std::string* error) {
    // With length and digits checked here, the conversion below needs no error handling.
    if (line.size() != static_cast<size_t>(kScreenColumns * kHexDigitsPerCell) ||
        line.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        *error = "attribute row " + std::to_string(row) + ": not " +
                 std::to_string(kScreenColumns * kHexDigitsPerCell) + " hex digits";
        return false;
    }
    for (int column = 0; column < kScreenColumns; column++) {
        std::string digits = line.substr(column * kHexDigitsPerCell, kHexDigitsPerCell);
        snapshot->cells[row * kScreenColumns + column].attribute =
            static_cast<uint8_t>(strtoul(digits.c_str(), nullptr, 16));
    }
    return true;
}

bool ParseCursorLine(const std::string& line, ScreenSnapshot* snapshot, std::string* error) {
    int row = -1, column = -1;
    char state[8] = {0};
    char rest = 0;
    // The width 7 leaves room for the terminator in state; the last field matches only if
    // something other than white space follows, making the count 4 and the line refused.
    int fields = sscanf(line.c_str(), "cursor %d %d %7s %c", &row, &column, state, &rest);
    std::string shown = state;
    if (fields != 3 || row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns ||
        (shown != "shown" && shown != "hidden")) {
        *error = "not a cursor line: " + line;
        return false;
    }
    snapshot->cursorRow = row;
    snapshot->cursorColumn = column;
    snapshot->cursorShown = shown == "shown";
    return true;
}

}  // namespace

bool ParseSnapshot(const std::string& text, ScreenSnapshot* snapshot, std::string* error) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Counted from 0: characters 0-24, empty 25, attributes 26-50, empty 51, cursor 52.
    const size_t cursorLine = 2 * kScreenRows + 2;
    if (lines.size() != cursorLine + 1 || !lines[kScreenRows].empty() ||
        !lines[2 * kScreenRows + 1].empty()) {
        *error = "not 25 character rows, an empty line, 25 attribute rows, an empty line and the cursor";
        return false;
    }
    snapshot->cells.assign(kScreenRows * kScreenColumns, ScreenCell{static_cast<uint32_t>(kBlank), 0});
    for (int row = 0; row < kScreenRows; row++) {
        if (!ParseCharacterRow(lines[row], row, snapshot, error)) return false;
        if (!ParseAttributeRow(lines[kScreenRows + 1 + row], row, snapshot, error)) return false;
    }
    return ParseCursorLine(lines[cursorLine], snapshot, error);
}
