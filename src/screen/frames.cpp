#include "screen/frames.h"

#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/screen_services.h"
#include "screen/text_helpers.h"

namespace {
const uint8_t kTopLeft = 218;
const uint8_t kTopRight = 191;
const uint8_t kBottomLeft = 192;
const uint8_t kBottomRight = 217;
const uint8_t kAcross = 196;
const uint8_t kDown = 179;

// The legend: cyan, with character 1 toggling yellow; the line ends at cell column 67.
const uint8_t kLegendSwitch = 1;
const uint8_t kLegendAttributes[4] = {3, 14, 3, 3};
const uint8_t kLegendTrailAttribute = 7;
const int kLegendWidth = 68;

// Title block: product name and release at the top right, the frame below them.
const char kProductName[] = "Q'Varlin";
const uint8_t kProductNameColumn = 72;
const char kReleaseName[] = "1.54/Install";
const uint8_t kReleaseNameColumn = 68;
const uint8_t kFrameTop = 2;
const uint8_t kFrameInnerHeight = 20;
const uint8_t kFrameInnerWidth = 78;

// One line of a box: the left character, inner copies of the middle one, the right one.
// Cut at 255 characters like any text: the right one is there only when it fits.
Text BoxLine(uint8_t left, uint8_t middle, int inner, uint8_t right) {
    Text line = Replicate(middle, inner + 2);
    line.chars[0] = left;
    if (inner + 1 < line.length) line.chars[inner + 1] = right;
    return line;
}
}  // namespace

void DrawBox(uint8_t top, uint8_t left, uint8_t innerHeight, uint8_t innerWidth) {
    WriteStyled(BoxLine(kTopLeft, kAcross, innerWidth, kTopRight), top, left, StyleText);
    Text side = BoxLine(kDown, kBlank, innerWidth, kDown);
    for (int i = 1; i <= innerHeight; i++) WriteStyled(side, static_cast<uint8_t>(top + i), left, StyleText);
    WriteStyled(BoxLine(kBottomLeft, kAcross, innerWidth, kBottomRight),
                static_cast<uint8_t>(top + innerHeight + 1), left, StyleText);
}

// The box is one inner row high with a blank between the text and each edge.
void DrawTextBox(const Text& text, uint8_t row, uint8_t column) {
    DrawBox(row, column, 1, static_cast<uint8_t>(text.length + 2));
    WriteStyled(text, row + 1, column + 2, StyleEmphasis);
}

void ShowKeyLegend(const char* legendString) {
    Text legend = MakeText(legendString);
    PutHighlightedText(legend, 1, 1, kLegendAttributes);
    int visible = legend.length;
    for (int i = 0; i < legend.length; i++)
        if (legend.chars[i] == kLegendSwitch) visible--;
    PutText(Replicate(kBlank, kLegendWidth - visible), 1, static_cast<uint8_t>(visible + 1),
            kLegendTrailAttribute);
}

void DrawTitleBlock(const char* heading) {
    ClearWindow();
    HideCursor();
    WriteStyledString(kProductName, 0, kProductNameColumn, StylePlain);
    WriteStyledString(kReleaseName, 1, kReleaseNameColumn, StylePlain);
    DrawBox(kFrameTop, 0, kFrameInnerHeight, kFrameInnerWidth);
    WriteStyledString(heading, kFrameTop, 1, StyleText);
}

// ---- The installation screens' shared pieces ------------------------------------------

namespace {
const char kInstallationHeading[] = "SOFTWARE INSTALLATION";

const uint8_t kBoxTop = 12;
const uint8_t kBoxLeft = 10;
const uint8_t kBoxInnerHeight = 4;
const uint8_t kBoxInnerWidth = 59;
// The scale over the bar, its labels over the bar's marks.
const char kScale[] = "0%           25%           50%           75%         100%";
const uint8_t kScaleRow = 14;
// The bar: a mark every kBarMarkSpacing cells, dots between.
const uint8_t kBarMark = 254;
const uint8_t kBarDot = 249;
const int kBarMarkSpacing = 14;

const uint8_t kInputBoxTop = 15;
const uint8_t kInputBoxLeft = 10;
const uint8_t kInputBoxInnerHeight = 3;
const uint8_t kInputBoxInnerWidth = 58;

const uint8_t kMessageRow = 21;
const uint8_t kMessageColumn = 5;
const uint8_t kMessageWidth = 72;

const uint8_t kAnyKeyPromptRow = 24;
const int kScreenWidth = 80;
}  // namespace

const char kErrorStart[] = "ERROR: \"";

void DrawInstallationTitle() { DrawTitleBlock(kInstallationHeading); }

namespace {
// The kProgressCells cells of the empty bar: marks at positions 1, 15, 29, 43 and 57.
Text EmptyBar() {
    Text bar = Replicate(kBarDot, kProgressCells);
    for (int i = 0; i < kProgressCells; i += kBarMarkSpacing) bar.chars[i] = kBarMark;
    return bar;
}
}  // namespace

void DrawProgressBox(const char* caption) {
    DrawBox(kBoxTop, kBoxLeft, kBoxInnerHeight, kBoxInnerWidth);
    WriteStyledString(kScale, kScaleRow, kProgressColumn, StyleText);
    WriteStyled(EmptyBar(), kProgressRow, kProgressColumn, StyleEmphasis);
    WriteStyledString(caption, kBoxTop, kBoxLeft + 1, StyleText);
}

void DrawInputBox(const char* caption) {
    DrawBox(kInputBoxTop, kInputBoxLeft, kInputBoxInnerHeight, kInputBoxInnerWidth);
    WriteStyledString(caption, kInputBoxTop, kInputBoxLeft + 1, StyleText);
}

void ShowInputField(const Text& value) {
    WriteStyled(FitToWidth(value, kInputFieldWidth), kInputFieldRow, kInputFieldColumn, StyleEmphasis);
}

void ShowPromptMessage(const Text& message) {
    WriteStyled(FitToWidth(message, kMessageWidth), kMessageRow, kMessageColumn, StyleEmphasis);
}

void ShowAnyKeyPrompt(const char* prompt) {
    WriteStyled(CentreText(FitToWidth(MakeText(prompt), kScreenWidth)), kAnyKeyPromptRow, 0, StyleInverse);
}

uint8_t ProgressCells(int32_t total, int32_t remaining) {
    if (total <= 0) return 0;
    int64_t done = static_cast<int64_t>(total) - remaining;
    if (done < 0) done = 0;
    if (done > total) done = total;
    return static_cast<uint8_t>(done * kProgressCells / total);
}
