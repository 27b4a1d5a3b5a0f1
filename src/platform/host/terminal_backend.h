// The terminal backend of the real program: the PC's screen shown on the terminal and
// its keys typed into the PC's keyboard.
#pragma once

// Takes over the terminal (raw mode, signals, restore at every end) and sets up the PC:
// monochrome when NO_COLOR is set and not empty or the terminal has fewer than 8 colours.
void TerminalStart();
