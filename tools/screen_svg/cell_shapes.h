// Box-drawing characters, block elements and the small squares as rectangles sized to
// the cell, so that lines and blocks of neighbouring cells meet edge to edge whatever
// font draws the text.
#pragma once
#include <stdint.h>

#include <vector>

// One cell as drawn, in image units.
const double kCellWidth = 10;
const double kCellHeight = 20;

// A rectangle in the cell's own units, from its top left; opacity below 1 for the shades.
struct CellRect {
    double x, y, width, height;
    double opacity;
};

// True when the character is drawn as shapes instead of a font glyph.
bool HasCellShapes(uint32_t character);
// The rectangles of a character for which HasCellShapes holds; none for any other.
std::vector<CellRect> CellShapes(uint32_t character);
