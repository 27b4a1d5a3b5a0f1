// The scripted console's outputs: a snapshot of the screen, the keyboard file of what
// is left in the BIOS buffer, and the plain lines of a program that never drew a screen.
#pragma once
#include <string>

// The active video segment and the cursor in snapshot form (25 rows of glyphs, the
// attributes in hex, the cursor line).
std::string SnapshotText();
// The keystrokes left in the buffer in the key script's notation; empty when none.
std::string KeyboardText();
// Rows 0 to the cursor row as text lines, trailing blanks trimmed; the cursor row only
// when the cursor stands past its first column.
std::string PlainLinesText();
// Writes text to a file; false (with a message on stderr) when it cannot.
bool WriteTextFile(const std::string& path, const std::string& text);
