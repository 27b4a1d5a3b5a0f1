// Small pure functions on texts for laying out screens and cleaning up what was typed.
#pragma once
#include "platform/runtime/text.h"

const uint8_t kBlank = ' ';

// True for the padding TrimTrailing drops after a field's text: blanks and underscores.
bool IsPadding(uint8_t c);

// Without every character of code 32 or below.
Text StripBlanks(const Text& text);
// a to z replaced by A to Z; nothing else changes.
Text UpperCase(const Text& text);
// Without trailing blanks and underscores.
Text TrimTrailing(const Text& text);
// count copies of the character; empty for a count of 0 or below.
Text Replicate(uint8_t character, int count);
// Exactly width characters: padded with blanks or cut; empty for a width of 0 or below.
Text FitToWidth(const Text& text, int width);
// The same length, the non-blank part moved right by half the trailing blanks (odd: the
// extra blank goes left).
Text CentreText(const Text& text);
