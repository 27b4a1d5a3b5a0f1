/*
 * Turns a style into an attribute and a row and column into a byte offset, then writes cells into
 * video memory from there on. The style is mapped once per call, before the loop, using
 * MonoDisplay. Nothing is clipped, so a text longer than the rest of its row runs on into the next
 * one. VideoSegment and MonoDisplay must already describe the display when these functions are
 * called.
 */
#include "screen/cell_writer.h"

#include "platform/pc.h"
#include "screen/screen_services.h"

namespace {
const uint8_t kMonoText = 7;
const uint8_t kColourText = 3;
const uint8_t kMonoEmphasis = 15;
const uint8_t kColourEmphasis = 14;
const uint8_t kInverse = 112;

// With 80 cells of two bytes to a row, row 2 and column 5 give 2 * 160 + 5 * 2 = 330.
uint16_t CellOffset(uint16_t row, uint16_t column) {
    return static_cast<uint16_t>(row * kBytesPerRow + column * kBytesPerCell);
}

void PokeCell(uint16_t offset, uint8_t character, uint8_t attribute) {
    PcPokeVideo(VideoSegment, offset, character);
    PcPokeVideo(VideoSegment, offset + 1, attribute);
}
}  // namespace

uint8_t StyleToAttribute(uint8_t style) {
    switch (style) {
        case StyleText:
            return MonoDisplay ? kMonoText : kColourText;
        case StyleEmphasis:
            return MonoDisplay ? kMonoEmphasis : kColourEmphasis;
        case StyleInverse:
            return kInverse;
        default:
            // The three style codes cannot serve as plain attributes: 212 comes out as 112, while
            // 7 passes through as 7.
            return style;
    }
}

void WriteStyled(const Text& text, uint8_t row, uint8_t column, uint8_t style) {
    uint8_t attribute = StyleToAttribute(style);
    uint16_t offset = CellOffset(row, column);
    for (int i = 0; i < text.length; i++) {
        PokeCell(offset, text.chars[i], attribute);
        offset += kBytesPerCell;
    }
}

void WriteStyledString(const char* s, uint8_t row, uint8_t column, uint8_t style) {
    WriteStyled(MakeText(s), row, column, style);
}

void WriteCharStyled(uint8_t character, uint8_t row, uint8_t column, uint8_t style) {
    PokeCell(CellOffset(row, column), character, StyleToAttribute(style));
}

uint8_t ReadCellChar(int16_t row, int16_t column) {
    return PcPeekVideo(VideoSegment, CellOffset(static_cast<uint16_t>(row), static_cast<uint16_t>(column)));
}

void RestyleCells(uint8_t count, uint8_t row, uint8_t column, uint8_t style) {
    uint8_t attribute = StyleToAttribute(style);
    uint16_t offset = CellOffset(row, column);
    for (int i = 0; i < count; i++) {
        // Only the second byte of the cell is written, so the character stays as it is.
        PcPokeVideo(VideoSegment, offset + 1, attribute);
        offset += kBytesPerCell;
    }
}
