// Editing one line of text in place in a fixed-width field of screen cells.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"
#include "screen/screen_services.h"

// Edits the width cells at (row, column), which hold the initial value; hands back the
// field's width characters and the key that ended editing, and restyles the field.
void EditField(Text& text, uint8_t width, uint8_t row, uint8_t column, uint8_t finalStyle, KeyCode& exitKey);
