// The furniture of every full screen: boxes, the boxed question, the two-colour key
// legend on the top line and the title block. Rows and columns count from 0.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

// A box inner width + 2 cells wide and inner height + 2 rows high, interior blanked.
void DrawBox(uint8_t top, uint8_t left, uint8_t innerHeight, uint8_t innerWidth);
// A three-row box around one line, length + 4 cells wide, the text in StyleEmphasis.
void DrawTextBox(const Text& text, uint8_t row, uint8_t column);
// The key legend on row 0, columns 0 to 67; character 1 switches between cyan and yellow.
void ShowKeyLegend(const Text& legend);
// Clears the screen, hides the cursor, draws the title lines and the screen frame with
// the heading in its top edge.
void DrawTitleBlock(const Text& heading);
