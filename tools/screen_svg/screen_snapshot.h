// A snapshot of the 80x25 text screen as the scripted console writes it (the `.screen`
// format): each cell's character as a Unicode code point and its attribute byte, and the
// cursor.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

const int kScreenRows = 25;
const int kScreenColumns = 80;

struct ScreenCell {
    uint32_t character;  // a Unicode code point
    uint8_t attribute;
};

struct ScreenSnapshot {
    std::vector<ScreenCell> cells;  // row by row, kScreenRows x kScreenColumns
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorShown = false;
    const ScreenCell& At(int row, int column) const { return cells[row * kScreenColumns + column]; }
};

// Reads the text of a snapshot; false with the reason in *error when it is not one.
bool ParseSnapshot(const std::string& text, ScreenSnapshot* snapshot, std::string* error);
