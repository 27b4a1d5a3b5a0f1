/*
 * Draws the shared parts of the installation screens at fixed rows and columns. Nothing is
 * remembered between calls: each writes over the cells already there, so DrawInstallationScreen
 * comes first and the box, message or prompt follows.
 */
#include "screens/installation_frame.h"

#include "container/entry_extraction.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"
#include "screen/text_helpers.h"

static const char kInstallationHeading[] = "SOFTWARE INSTALLATION";

static const uint8_t kBoxTop = 12;
static const uint8_t kBoxLeft = 10;
static const uint8_t kBoxInnerHeight = 4;
static const uint8_t kBoxInnerWidth = 59;
// The scale over the bar, its labels over the bar's marks.
static const char kScale[] = "0%           25%           50%           75%         100%";
static const uint8_t kScaleRow = 14;
// The bar: a mark every kBarMarkSpacing cells, dots between.
static const uint8_t kBarMark = 254;
static const uint8_t kBarDot = 249;
// Matches the spacing of the labels in kScale: 25% takes offsets 13 to 15, its middle over the
// mark at 14.
static const int kBarMarkSpacing = 14;

static const uint8_t kMessageRow = 21;
static const uint8_t kMessageColumn = 5;
static const uint8_t kMessageWidth = 72;

static const uint8_t kAnyKeyPromptRow = 24;
static const int kScreenWidth = 80;

// Being const, this would be local to the file but for the extern declaration in the header.
const char kErrorStart[] = "ERROR: \"";

void DrawInstallationScreen(const char* legend) {
    DrawTitleBlock(MakeText(kInstallationHeading));
    ShowKeyLegend(MakeText(legend));
}

// The kProgressCells cells of the empty bar: marks at positions 1, 15, 29, 43 and 57.
static Text EmptyBar() {
    Text bar = Replicate(kBarDot, kProgressCells);
    for (int i = 0; i < kProgressCells; i += kBarMarkSpacing) bar.chars[i] = kBarMark;
    return bar;
}

void DrawProgressBox(const char* caption) {
    DrawBox(kBoxTop, kBoxLeft, kBoxInnerHeight, kBoxInnerWidth);
    WriteStyled(MakeText(kScale), kScaleRow, kProgressColumn, StyleText);
    WriteStyled(EmptyBar(), kProgressRow, kProgressColumn, StyleEmphasis);
    // Comes after DrawBox because it replaces part of the top edge.
    WriteStyled(MakeText(caption), kBoxTop, kBoxLeft + 1, StyleText);
}

void ShowPromptMessage(const Text& message) {
    WriteStyled(FitToWidth(message, kMessageWidth), kMessageRow, kMessageColumn, StyleEmphasis);
}

void ShowAnyKeyPrompt(const char* prompt) {
    // CentreText is passed no width, so the prompt is first fitted to the 80 columns.
    WriteStyled(CentreText(FitToWidth(MakeText(prompt), kScreenWidth)), kAnyKeyPromptRow, 0, StyleInverse);
}
