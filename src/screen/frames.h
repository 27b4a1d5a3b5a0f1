// The furniture of every full screen: boxes, the boxed question, the two-colour key
// legend on the top line, the title block, the progress box, the directory prompts'
// input box, field and message line, and the any-key prompt on the bottom line.
// Rows and columns count from 0.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

// A box inner width + 2 cells wide and inner height + 2 rows high, interior blanked.
void DrawBox(uint8_t top, uint8_t left, uint8_t innerHeight, uint8_t innerWidth);
// A three-row box around one line, length + 4 cells wide, the text in StyleEmphasis.
void DrawTextBox(const Text& text, uint8_t row, uint8_t column);
// The key legend on row 0, columns 0 to 67; character 1 switches between cyan and yellow.
void ShowKeyLegend(const char* legend);
// Clears the screen, hides the cursor, draws the title lines and the screen frame with
// the heading in its top edge.
void DrawTitleBlock(const char* heading);

// The progress bar: cells on row 15 from column 12, drawn empty by DrawProgressBox and
// filled from the left by recolouring its cells.
const uint8_t kProgressCells = 57;
const uint8_t kProgressRow = 15;
const uint8_t kProgressColumn = 12;
// Cells of the progress bar (0 to kProgressCells) that total - remaining bytes done of
// total fill, for the unpacking and the checksum run alike. The count done is held within
// 0 and total and the product formed in 64 bits, so every release up to 2 GiB - 1 bytes,
// and damaged counters, give a bar within its cells.
uint8_t ProgressCells(int32_t total, int32_t remaining);

// The input box of a directory prompt round its field of kInputFieldWidth cells at row
// kInputFieldRow from column kInputFieldColumn, the caption set into the box's top edge.
const uint8_t kInputFieldRow = 17;
const uint8_t kInputFieldColumn = 12;
const uint8_t kInputFieldWidth = 56;
void DrawInputBox(const char* caption);
// A directory shown in the input field, cut or filled to its width, emphasised.
void ShowInputField(const Text& value);

// Starts a screen of the installation: the title block with SOFTWARE INSTALLATION in
// its frame.
void DrawInstallationTitle();
// The box round the scale and the empty progress bar, the caption set into its top edge.
void DrawProgressBox(const char* caption);
// The message line of a directory prompt: the message fitted to its width, emphasised;
// an empty message blanks the line.
void ShowPromptMessage(const Text& message);
// The prompt of a screen that waits for any key: centred on the bottom line, in inverse.
void ShowAnyKeyPrompt(const char* prompt);
// The start of a prompt's error message, the quote before the name it is about.
extern const char kErrorStart[];
