// The screen that runs the integrity test, and the warning that follows a failed one.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

// Tests ReleaseDir\name; returns when it passed or the user chose to install anyway.
void RunIntegrityTest(const Text& name, int32_t size);
// ReleaseDir, a backslash and name: the full name of a file in the release directory.
Text InReleaseDir(const Text& name);

// The screen the test runs on, with the empty progress bar; no key is read.
void DrawIntegrityTestScreen();
// The warning after a failed test, with its question.
void DrawIntegrityFailureScreen();

// One fixed line of a screen: where it stands (rows and columns from 0), its style, its text.
struct ScreenLine {
    uint8_t row;
    uint8_t column;
    uint8_t style;
    const char* text;
};
// Writes the lines in order, so that a later line can highlight a word of an earlier one.
void WriteScreenLines(const ScreenLine* lines, int count);
