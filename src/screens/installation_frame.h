// The furniture that the installation screens share: the title block under the
// installation heading with a key legend, the progress box with its empty bar, the
// message line of the two directory prompts and the bottom line's any-key prompt.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

// Starts a screen of the installation: the title block with SOFTWARE INSTALLATION in
// its frame and the legend on the top line.
void DrawInstallationScreen(const char* legend);
// The box round the scale and the empty progress bar, the caption set into its top edge.
void DrawProgressBox(const char* caption);
// The message line of a directory prompt: the message fitted to its width, emphasised;
// an empty message blanks the line.
void ShowPromptMessage(const Text& message);
// The prompt of a screen that waits for any key: centred on the bottom line, in inverse.
void ShowAnyKeyPrompt(const char* prompt);
// The start of a prompt's error message, the quote before the name it is about.
extern const char kErrorStart[];
