#include "screens/attract_banner.h"

#include "platform/toolkit/screen_toolkit.h"
#include "screen/frames.h"
#include "screen/screen_services.h"
#include "screen/text_helpers.h"

// ---- Stored banner texts ----------------------------------------------------------------
//
// The banner rows and the framed lines are kept masked in the program so that they do not
// stand in it as plain text. Masked runs while compiling, so only the masked bytes
// reach the program.

namespace {
const uint8_t kMaskA = 0x5C;  // the seven banner rows and the line over row 6
const uint8_t kMaskB = 0xA3;  // the last line of the panel
}  // namespace
static_assert(kMaskA != kMaskB, "the last line has a mask of its own");

namespace {
const int kLongestStored = 60;
}  // namespace

struct StoredText {
    uint8_t length;
    uint8_t chars[kLongestStored];
};

namespace {
constexpr StoredText Masked(const char* plain, uint8_t mask) {
    StoredText stored{0, {}};
    while (plain[stored.length] != 0 && stored.length < kLongestStored) {
        stored.chars[stored.length] = static_cast<uint8_t>(static_cast<uint8_t>(plain[stored.length]) ^ mask);
        stored.length++;
    }
    return stored;
}
}  // namespace

// Code page 437: shades from light to full, and half blocks.
#define SHADES_IN "\xB0\xB1\xB2"
#define SHADES_OUT "\xB2\xB1\xB0"
#define LOWER_HALF_12 "\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC"
#define UPPER_HALF_12 "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"
#define RULE_13 "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"

namespace {
constexpr StoredText kBannerTop =
    Masked(LOWER_HALF_12 LOWER_HALF_12 LOWER_HALF_12 LOWER_HALF_12 LOWER_HALF_12, kMaskA);
constexpr StoredText kBannerSpacer =
    Masked(SHADES_OUT "                                                    " SHADES_IN, kMaskA);
constexpr StoredText kBannerName =
    Masked(SHADES_OUT "   Q ' V A R L I N    C O M M U N I C A T I O N S   " SHADES_IN, kMaskA);
constexpr StoredText kBannerPurpose =
    Masked(SHADES_OUT "     Terminal, mailer and file transfer for DOS     " SHADES_IN, kMaskA);
constexpr StoredText kBannerRule = Masked(SHADES_OUT RULE_13
                                          "\xC4\xC4\xC4 "
                                          "                     "
                                          " " RULE_13 SHADES_IN,
                                          kMaskA);
constexpr StoredText kBannerBottom =
    Masked(UPPER_HALF_12 UPPER_HALF_12 UPPER_HALF_12 UPPER_HALF_12 "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF",
           kMaskA);
constexpr StoredText kRuleCaption = Masked("Modem & Mail Software", kMaskA);
constexpr StoredText kClosingLine = Masked("All rights reserved", kMaskB);
}  // namespace

static_assert(kBannerTop.length == 60, "banner row 1 is 60 characters");
static_assert(kBannerSpacer.length == 58 && kBannerName.length == 58 && kBannerPurpose.length == 58 &&
                  kBannerRule.length == 58 && kBannerBottom.length == 58,
              "banner rows 2 to 7 are 58 characters");
static_assert(kRuleCaption.length == 21, "the line over banner row 6 is 21 characters");
static_assert(kClosingLine.length == 19, "the last line is 19 characters");

#undef SHADES_IN
#undef SHADES_OUT
#undef LOWER_HALF_12
#undef UPPER_HALF_12
#undef RULE_13

namespace {
const char kMakerCredit[] = "Copyright 1993 Quillmere Signals";
const char kSerialLibraryCredit[] = "Serial I/O library Tidewire 3.1 (c) Ona Pellaro";
const char kEditionLine[] = "Harbour Distribution Edition";
const char kReleaseLine[] = "Single-line 1.54 / 26 August '93";

// ---- Attract screen -----------------------------------------------------------------------

const int kFillerWords = 139;  // 24 full rows and 26 cells of the last: no scrolling
const char kFillerWord[] = "*INSTALLATION*";
const char kAttractPrompt[] = "Press any key to begin installation procedure";
const uint8_t kColourBlack = 0;
const uint8_t kColourDarkGrey = 8;

// 32-bit linear congruential generator (Numerical Recipes constants), always started from
// the same state so the filler looks the same on every run. The high bits of such a
// generator are the well-mixed ones.
uint32_t randomState = 0x1993B0A7u;
}  // namespace

uint8_t RandomColour() {
    randomState = randomState * 1664525u + 1013904223u;
    return static_cast<uint8_t>(randomState >> 28);
}

namespace {
uint8_t VisibleFillerColour() {
    uint8_t colour = RandomColour();
    while (colour == kColourBlack || colour == kColourDarkGrey) colour = RandomColour();
    return colour;
}
}  // namespace

void DrawAttractFiller() {
    ClearWindow();
    HideCursor();
    Text word = MakeText(kFillerWord);
    for (int i = 0; i < kFillerWords; i++) {
        SetTextForeground(VisibleFillerColour());
        WriteText(word);
    }
    ShowAnyKeyPrompt(kAttractPrompt);
}

// Keys typed before the banner are dropped so that they cannot dismiss it unseen; a key pressed
// while it is being drawn still counts. WaitForAnyKey also discards that key, so it does not reach
// the next screen.
void ShowAttractScreen() {
    DrawAttractFiller();
    DiscardTypeAhead();
    ShowBanner();
    WaitForAnyKey();
}

// ---- Banner -----------------------------------------------------------------------------

namespace {
const uint8_t kMonoBannerAttribute = 112;
const uint8_t kBannerBlueOnGrey = 113;
const uint8_t kBannerBlackOnGrey = 112;
const uint8_t kPanelAttribute = 112;
const uint8_t kLaterScreensAttribute = 15;
const uint8_t kBlackBorder = 0;

const uint8_t kBannerRowColumn = 11;
const uint8_t kRowAboveBanner = 5;  // banner row k stands on screen row k + 5

Text StoredAsText(const StoredText& stored) {
    Text t;
    t.length = stored.length;
    for (int i = 0; i < stored.length; i++) t.chars[i] = stored.chars[i];
    return t;
}
}  // namespace

// XOR with the same mask undoes itself: 'A' (0x41) under 0x5C is stored as 0x1D, and 0x1D ^ 0x5C
// is 0x41 again. The text is passed by value, so the caller's copy stays masked.
Text UnmaskText(Text stored, uint8_t mask) {
    for (int i = 0; i < stored.length; i++) stored.chars[i] = static_cast<uint8_t>(stored.chars[i] ^ mask);
    return stored;
}

namespace {
const StoredText& StoredBannerRow(int k) {
    switch (k) {
        case 1:
            return kBannerTop;
        case 3:
            return kBannerName;
        case 5:
            return kBannerPurpose;
        case 6:
            return kBannerRule;
        case 7:
            return kBannerBottom;
        default:
            return kBannerSpacer;  // rows 2 and 4
    }
}
}  // namespace

Text BannerRow(int k) { return UnmaskText(StoredAsText(StoredBannerRow(k)), kMaskA); }

namespace {
void PutStored(const StoredText& stored, uint8_t mask, uint8_t row, uint8_t column, uint8_t attribute) {
    PutText(UnmaskText(StoredAsText(stored), mask), row, column, attribute);
}

// The text centred in a field of the given width.
void PutCentred(const char* text, int width, uint8_t row, uint8_t column, uint8_t attribute) {
    PutText(CentreText(FitToWidth(MakeText(text), width)), row, column, attribute);
}

void DrawPanel() {
    uint8_t panel = MapAttribute(kPanelAttribute);
    SetWindow(5, 4, 75, 20);
    TextAttribute = panel;
    ClearWindow();
    FrameRegion(6, 4, 74, 20, panel, panel, MakeText(""));
    SetWindow(1, 1, 80, 25);
    TextAttribute = MapAttribute(kLaterScreensAttribute);
}
}  // namespace

void ShowBanner() {
    bool monoAdapter = DisplayKind() == AdapterMonochrome;
    uint8_t first = monoAdapter ? MapAttribute(kMonoBannerAttribute) : kBannerBlueOnGrey;
    uint8_t second = monoAdapter ? MapAttribute(kMonoBannerAttribute) : kBannerBlackOnGrey;

    SetBorderColour(kBlackBorder);
    // The panel comes before the texts because clearing its window would wipe them.
    DrawPanel();
    for (int k = 1; k <= 7; k++)
        PutText(BannerRow(k), static_cast<uint8_t>(k + kRowAboveBanner), kBannerRowColumn, first);
    PutStored(kRuleCaption, kMaskA, 11, 31, second);
    PutCentred(kEditionLine, 40, 13, 21, first);
    PutCentred(kReleaseLine, 50, 14, 16, first);
    // This column is worked out by hand: 32 characters from column 25 end at column 56, so a
    // change of wording needs a new column to stay centred.
    PutText(MakeText(kMakerCredit), 16, 25, second);
    PutText(MakeText(kSerialLibraryCredit), 17, 18, second);
    PutStored(kClosingLine, kMaskB, 18, 32, second);
}
