#include "integrity/terms_release_prompt.h"

#include "driver/installer_main.h"
#include "integrity/integrity_record.h"
#include "integrity/integrity_screen.h"
#include "platform/dos.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"
#include "screen/line_editor.h"
#include "screen/screen_services.h"
#include "screen/text_helpers.h"

static const uint8_t kBackslash = '\\';
static const uint8_t kQuote = '"';

// ---- The terms screen ------------------------------------------------------------------

static const char kTermsHeading[] = "SOFTWARE LICENSE AGREEMENT";
static const char kTermsLegend[] = "\x01" "AGREEMENT: ESC" "\x01" "-Cancel";
static const char kTermsTitle[] = "TERMS and CONDITIONS:";
static const uint8_t kTermsTitleRow = 5;
static const uint8_t kTermsTitleColumn = 2;
static const uint8_t kTermsColumn = 25;

struct TermsLine {
    uint8_t row;
    uint8_t style;
    const char* text;
};
static const TermsLine kTermsLines[] = {
    {5, StyleText, "The author of Q'Varlin accepts no liability for any"},
    {6, StyleText, "loss of data or accidental telephone charges caused"},
    {7, StyleText, "by this product, directly or indirectly."},
    {9, StyleEmphasis, "This software is used at your own risk only."},
    {11, StyleText, "Q'Varlin was built with reliability and security in"},
    {12, StyleText, "mind, but defects not yet found could still cause"},
    {13, StyleText, "loss of data or accidental telephone charges.  The"},
    {14, StyleText, "makers cannot be held responsible for such losses,"},
    {15, StyleText, "but they will gladly work with you to resolve any"},
    {16, StyleText, "genuine defect that you report to them."},
    {18, StyleEmphasis, "If you do not accept these terms, press ESC now and"},
    {19, StyleEmphasis, "do not install or use this software."},
};

static const char kAgreePrompt[] = "Type \"AGREE\" if you understand and accept ALL these terms: ";
static const uint8_t kAgreePromptRow = 21;
static const uint8_t kAgreePromptColumn = 2;
static const uint8_t kAgreeWordColumn = 8;  // the word inside the prompt
static const char kAgreeWord[] = "AGREE";
static const uint8_t kAgreeFieldWidth = 5;
static const uint8_t kAgreeFieldColumn = 62;

// ---- The release-directory screen ------------------------------------------------------

static const char kReleaseHeading[] = "SOFTWARE INSTALLATION";
static const uint8_t kInputBoxTop = 15;
static const uint8_t kInputBoxLeft = 10;
static const uint8_t kInputBoxHeight = 3;
static const uint8_t kInputBoxWidth = 58;
static const char kInputCaption[] = "DIRECTORY CONTAINING RELEASE \"ZIP\" FILE";
static const uint8_t kExplanationRow = 6;
static const uint8_t kExplanationColumn = 5;
static const char* const kExplanation[] = {
    "The integrity test verifies that the release file that you are about",
    "to install is unmodified and in its original form.  This ensures that",
    "the software is distributed exactly as the author intended.  If this",
    "test fails, you may continue with the installation, but it will not",
    "certified as an official release and we ask that you not distribute",
};
static const char kExplanationEnd[] = " further.";  // after the name of the release ZIP
static const char kReleaseLegend[] = "\x01" "INTEGRITY TEST: F10" "\x01" "-Perform test, "
                                     "\x01" "ESC" "\x01" "-Skip test";
static const uint8_t kDirFieldWidth = 56;
static const uint8_t kDirFieldRow = 17;
static const uint8_t kDirFieldColumn = 12;
static const uint8_t kMessageRow = 21;
static const uint8_t kMessageColumn = 5;
static const uint8_t kMessageWidth = 72;
static const char kMissingStart[] = "ERROR: \"";
static const char kMissingEnd[] = " not found!";  // after the closing quote
// Ordinary files only: no hidden or system files, no directories.
static const uint16_t kReleaseZipSearch = kAttrArchive;

static void DrawTermsScreen() {
    DrawTitleBlock(MakeText(kTermsHeading));
    ShowKeyLegend(MakeText(kTermsLegend));
    WriteStyled(MakeText(kTermsTitle), kTermsTitleRow, kTermsTitleColumn, StyleEmphasis);
    for (const TermsLine& line : kTermsLines)
        WriteStyled(MakeText(line.text), line.row, kTermsColumn, line.style);
    WriteStyled(MakeText(kAgreePrompt), kAgreePromptRow, kAgreePromptColumn, StyleText);
    WriteStyled(MakeText(kAgreeWord), kAgreePromptRow, kAgreeWordColumn, StyleEmphasis);
}

// Edits the agreement field until it holds the word, in any case, or Esc ends editing.
static void AskAgreement() {
    DiscardTypeAhead();
    Text typed;
    KeyCode key;
    do {
        EditField(typed, kAgreeFieldWidth, kAgreePromptRow, kAgreeFieldColumn, StyleEmphasis, key);
    } while (!TextEquals(UpperCase(typed), MakeText(kAgreeWord)) && key != KeyEsc);
    if (key == KeyEsc) CancelInstallation();
}

static void ShowReleaseDir() {
    WriteStyled(FitToWidth(ReleaseDir, kDirFieldWidth), kDirFieldRow, kDirFieldColumn, StyleEmphasis);
}

static void DrawReleaseDirScreen() {
    DrawTitleBlock(MakeText(kReleaseHeading));
    DrawBox(kInputBoxTop, kInputBoxLeft, kInputBoxHeight, kInputBoxWidth);
    WriteStyled(MakeText(kInputCaption), kInputBoxTop, kInputBoxLeft + 1, StyleText);
    uint8_t row = kExplanationRow;
    for (const char* line : kExplanation) WriteStyled(MakeText(line), row++, kExplanationColumn, StyleText);
    WriteStyled(Concat(ReleaseZipName(), MakeText(kExplanationEnd)), row, kExplanationColumn, StyleText);
    ShowKeyLegend(MakeText(kReleaseLegend));
    ShowReleaseDir();
}

// Trailing blanks and underscores off, upper case, and one trailing backslash off.
static Text NormaliseDir(Text dir) {
    dir = UpperCase(TrimTrailing(dir));
    if (dir.length > 0 && dir.chars[dir.length - 1] == kBackslash) dir.length--;
    return dir;
}

static Text ReleaseZipPath() { return Concat(AppendChar(ReleaseDir, kBackslash), ReleaseZipName()); }

// Finds the release ZIP in ReleaseDir; its name and size as the search reports them.
static bool FindReleaseZip(Text& name, int32_t& size) {
    char pattern[256];
    ToAsciiz(ReleaseZipPath(), pattern);
    DosFindData found;
    if (DosFindFirst(pattern, kReleaseZipSearch, &found).failed) return false;
    name = MakeText(found.name);
    size = static_cast<int32_t>(found.size);
    return true;
}

static void ShowMessage(Text message) {
    WriteStyled(FitToWidth(message, kMessageWidth), kMessageRow, kMessageColumn, StyleEmphasis);
}

static void ShowMissingMessage() {
    Text message = AppendChar(Concat(MakeText(kMissingStart), ReleaseZipPath()), kQuote);
    ShowMessage(Concat(message, MakeText(kMissingEnd)));
}

// Edits the directory until F10 finds the release ZIP there or Esc skips the test; F10
// then runs the test.
static void AskReleaseDir() {
    Text name;
    int32_t size = 0;
    KeyCode key;
    do {
        EditField(ReleaseDir, kDirFieldWidth, kDirFieldRow, kDirFieldColumn, StyleEmphasis, key);
        ReleaseDir = NormaliseDir(ReleaseDir);
        ShowReleaseDir();
        if (key == KeyF10) {
            if (FindReleaseZip(name, size)) {
                ShowMessage(MakeText(""));
            } else {
                ShowMissingMessage();
                key = 0;
            }
        }
    } while (key != KeyEsc && key != KeyF10);
    if (key == KeyF10) RunIntegrityTest(name, size);
}

void AskTermsAndReleaseDir() {
    DrawTermsScreen();
    AskAgreement();
    DrawReleaseDirScreen();
    AskReleaseDir();
    ClearWindow();
    HideCursor();
}
