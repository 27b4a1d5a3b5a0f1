// Styled writes straight into text video memory: style codes mapped to attributes for
// the display found, texts and single cells written, cells read back and recoloured.
// Rows and columns count from 0.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

// StyleText and StyleEmphasis give the attribute that suits the display found,
// StyleInverse black on light grey on both; any other style is an attribute as it is,
// such as StylePlain, light grey on black.
const uint8_t StylePlain = 7;
const uint8_t StyleText = 131;
const uint8_t StyleEmphasis = 132;
const uint8_t StyleInverse = 212;

uint8_t StyleToAttribute(uint8_t style);
void WriteStyled(const Text& text, uint8_t row, uint8_t column, uint8_t style);
// The same of a fixed string (a text of it): the callers need not each make the text.
void WriteStyledString(const char* s, uint8_t row, uint8_t column, uint8_t style);
void WriteCharStyled(uint8_t character, uint8_t row, uint8_t column, uint8_t style);
uint8_t ReadCellChar(int16_t row, int16_t column);
void RestyleCells(uint8_t count, uint8_t row, uint8_t column, uint8_t style);
