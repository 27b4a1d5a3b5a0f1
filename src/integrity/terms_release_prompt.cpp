/*
 * Runs two screens in turn: the user must accept the terms, then name the directory that holds the
 * release ZIP. Each screen is drawn whole first and then edited in a loop that goes round until
 * the input is good or Esc is pressed. Esc at the terms cancels the installation; Esc at the
 * directory only skips the integrity test. The directory lives in the shared ReleaseDir, which the
 * loop edits in place, so whatever was last entered stays there after either way out.
 */
#include "integrity/terms_release_prompt.h"

#include "driver/run_state.h"
#include "integrity/integrity_record.h"
#include "integrity/integrity_screen.h"
#include "platform/dos.h"
#include "platform/runtime/dos_names.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"
#include "screen/line_editor.h"
#include "screen/screen_services.h"
#include "screen/text_helpers.h"
#include "screens/install_dir_prompt.h"

namespace {
const uint8_t kQuote = '"';

// ---- The terms screen ------------------------------------------------------------------

const char kTermsHeading[] = "SOFTWARE LICENSE AGREEMENT";
// The literal is split after each \x01 because a hex escape takes every hex digit that follows:
// joined to "AGREEMENT", it would swallow the A and become \x01A.
const char kTermsLegend[] =
    "\x01"
    "AGREEMENT: ESC"
    "\x01"
    "-Cancel";
const uint8_t kTermsColumn = 25;

// The title, then the terms: none longer than 53 characters, so they end by column 77.
const ScreenLine kTermsLines[] = {
    {5, 2, StyleEmphasis, "TERMS and CONDITIONS:"},
    {5, kTermsColumn, StyleText, "The author of Q'Varlin accepts no liability for any"},
    {6, kTermsColumn, StyleText, "loss of data or accidental telephone charges caused"},
    {7, kTermsColumn, StyleText, "by this product, directly or indirectly."},
    {9, kTermsColumn, StyleEmphasis, "This software is used at your own risk only."},
    {11, kTermsColumn, StyleText, "Q'Varlin was built with reliability and security in"},
    {12, kTermsColumn, StyleText, "mind, but defects not yet found could still cause"},
    {13, kTermsColumn, StyleText, "loss of data or accidental telephone charges.  The"},
    {14, kTermsColumn, StyleText, "makers cannot be held responsible for such losses,"},
    {15, kTermsColumn, StyleText, "but they will gladly work with you to resolve any"},
    {16, kTermsColumn, StyleText, "genuine defect that you report to them."},
    {18, kTermsColumn, StyleEmphasis, "If you do not accept these terms, press ESC now and"},
    {19, kTermsColumn, StyleEmphasis, "do not install or use this software."},
};

const uint8_t kAgreePromptRow = 21;
// The prompt, and the word inside it highlighted.
const ScreenLine kAgreePrompt[] = {
    {kAgreePromptRow, 2, StyleText, "Type \"AGREE\" if you understand and accept ALL these terms: "},
    {kAgreePromptRow, 8, StyleEmphasis, "AGREE"},
};
// Must stay in capitals, since the typed text is converted to upper case before it is compared
// with this.
const char kAgreeWord[] = "AGREE";
const uint8_t kAgreeFieldWidth = 5;
// The prompt starts at column 2 and is 59 characters long, so it ends at column 60; the field
// takes columns 62 to 66. Rewording the prompt means moving this too.
const uint8_t kAgreeFieldColumn = 62;

// ---- The release-directory screen ------------------------------------------------------

const uint8_t kExplanationColumn = 5;
const char kInputBoxCaption[] = "DIRECTORY CONTAINING RELEASE \"ZIP\" FILE";
// The explanation before the line that names the archive.
const ScreenLine kReleaseLines[] = {
    {6, kExplanationColumn, StyleText,
     "The integrity test verifies that the release file that you are about"},
    {7, kExplanationColumn, StyleText,
     "to install is unmodified and in its original form.  This ensures that"},
    {8, kExplanationColumn, StyleText,
     "the software is distributed exactly as the author intended.  If this"},
    {9, kExplanationColumn, StyleText, "test fails, you may continue with the installation, but it will not"},
    {10, kExplanationColumn, StyleText,
     "certified as an official release and we ask that you not distribute"},
};
// The row right below the last of kReleaseLines; this line is written separately because it starts
// with a name known only at run time.
const uint8_t kExplanationLastRow = 11;
const char kExplanationEnd[] = " further.";  // after the name of the release ZIP
const char kReleaseLegend[] =
    "\x01"
    "INTEGRITY TEST: F10"
    "\x01"
    "-Perform test, "
    "\x01"
    "ESC"
    "\x01"
    "-Skip test";
const char kMissingEnd[] = " not found!";  // after the closing quote
// Ordinary files only: no hidden or system files, no directories.
const uint16_t kReleaseZipSearch = kAttrArchive;

void DrawTermsScreen() {
    DrawTitleBlock(kTermsHeading);
    ShowKeyLegend(kTermsLegend);
    WriteScreenLines(kTermsLines, sizeof kTermsLines / sizeof kTermsLines[0]);
    // The second entry lies over the first: after the six characters of Type, a space and the
    // quote, the word starts at column 2 + 6 = 8.
    WriteScreenLines(kAgreePrompt, sizeof kAgreePrompt / sizeof kAgreePrompt[0]);
}

// Edits the agreement field until it holds the word, in any case, or Esc ends editing.
void AskAgreement() {
    // Keys pressed before the terms were on the screen must not count as an answer to them.
    DiscardTypeAhead();
    Text typed;
    KeyCode key;
    do {
        EditField(typed, kAgreeFieldWidth, kAgreePromptRow, kAgreeFieldColumn, StyleEmphasis, key);
    } while (!TextEquals(UpperCase(typed), MakeText(kAgreeWord)) && key != KeyEsc);
    // Esc wins even when the field already holds the word, because the key is tested here
    // regardless of the text.
    if (key == KeyEsc) CancelInstallation();
}

void ShowReleaseDir() { ShowInputField(ReleaseDir); }

void DrawReleaseDirScreen() {
    DrawInstallationTitle();
    DrawInputBox(kInputBoxCaption);
    WriteScreenLines(kReleaseLines, sizeof kReleaseLines / sizeof kReleaseLines[0]);
    WriteStyled(Concat(ReleaseZipName(), MakeText(kExplanationEnd)), kExplanationLastRow, kExplanationColumn,
                StyleText);
    ShowKeyLegend(kReleaseLegend);
    ShowReleaseDir();
}

// Both the search and the error message take the path from here, so the message names exactly the
// file that was looked for.
Text ReleaseZipPath() { return InReleaseDir(ReleaseZipName()); }

// Finds the release ZIP in ReleaseDir; its name and size as the search reports them.
bool FindReleaseZip(Text& name, int32_t& size) {
    DosFindData found;
    // Any failure of the search counts as not found, a bad directory as well as a missing file,
    // and leaves name and size untouched.
    if (FindFirstNamed(ReleaseZipPath(), kReleaseZipSearch, &found).failed) return false;
    name = MakeText(found.name);
    size = static_cast<int32_t>(found.size);
    return true;
}

void ShowMissingMessage() {
    Text message = AppendChar(Concat(MakeText(kErrorStart), ReleaseZipPath()), kQuote);
    ShowPromptMessage(Concat(message, MakeText(kMissingEnd)));
}

// Edits the directory until F10 finds the release ZIP there or Esc skips the test; F10
// then runs the test.
void AskReleaseDir() {
    // Set only by a successful search, and the loop ends with F10 only after one, so the test
    // never gets them unset.
    Text name;
    int32_t size = 0;
    KeyCode key;
    do {
        EditField(ReleaseDir, kInputFieldWidth, kInputFieldRow, kInputFieldColumn, StyleEmphasis, key);
        // Done on every round, Esc included, and before the search, so that the path is built from
        // the normalised form; the field is then redrawn to show it.
        ReleaseDir = NormaliseDirectory(ReleaseDir);
        ShowReleaseDir();
        if (key == KeyF10) {
            if (FindReleaseZip(name, size)) {
                ShowPromptMessage(MakeText(""));
            } else {
                ShowMissingMessage();
                // Forgets the F10, which would otherwise end the loop and start the test without a
                // file; the user can correct the directory and try again.
                key = 0;
            }
        }
    } while (key != KeyEsc && key != KeyF10);
    if (key == KeyF10) RunIntegrityTest(name, size);
}
}  // namespace

void AskTermsAndReleaseDir() {
    DrawTermsScreen();
    AskAgreement();
    DrawReleaseDirScreen();
    AskReleaseDir();
    // Reached after the test and after a skip alike, so the caller gets the same empty window and
    // hidden cursor either way.
    ClearWindow();
    HideCursor();
}
