#include "screens/install_dir_prompt.h"

#include "container/dos_handle.h"
#include "driver/disk_space.h"
#include "driver/run_state.h"
#include "driver/state_file.h"
#include "platform/dos.h"
#include "platform/runtime/dos_names.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"
#include "screen/line_editor.h"
#include "screen/screen_services.h"
#include "screen/text_helpers.h"

namespace {
const char kLegend[] = "\001INSTALLATION: F10\001-Continue, \001ESC\001-Cancel";
const char kBoxCaption[] = "DIRECTORY TO INSTALL Q'VARLIN";
const char kExplanation[] = "Q'Varlin will be installed in the specified directory.";
const char kProbeName[] = "TE$T.$$$";
const char kRefusalEnd[] = " cannot be created";
const char kUpgradeMarker[] = "QV.EXE";

const uint8_t kExplanationRow = 6;
const uint8_t kExplanationColumn = 5;

const uint8_t kBackslash = '\\';
const uint8_t kColon = ':';
const KeyCode kNoKey = 0;
}  // namespace

bool DirWritable(const Text& directory) {
    Text probe = InDirectory(directory, MakeText(kProbeName));
    int16_t handle = HandleCreate(probe);
    if (handle < 0) return false;
    HandleClose(handle);
    EraseQuietly(probe);
    return true;
}

namespace {
void DrawPromptScreen() {
    DrawInstallationTitle();
    ShowKeyLegend(kLegend);
    DiscardTypeAhead();
    DrawInputBox(kBoxCaption);
    WriteStyledString(kExplanation, kExplanationRow, kExplanationColumn, StyleText);
}

void ShowInstallDir() { ShowInputField(InstallDir); }

// "\" or a drive letter, a colon and a backslash: the root of the current or that drive.
bool NamesRoot(const Text& directory) {
    if (directory.length == 1) return directory.chars[0] == kBackslash;
    return directory.length == 3 && directory.chars[1] == kColon && directory.chars[2] == kBackslash;
}
}  // namespace

Text NormaliseDirectory(Text directory) {
    directory = UpperCase(TrimTrailing(directory));
    if (directory.length > 0 && directory.chars[directory.length - 1] == kBackslash && !NamesRoot(directory))
        directory.length--;
    return TrimTrailing(directory);  // what stood before the backslash may end in padding
}

bool PrepareInstallDir() {
    if (DirWritable(InstallDir)) return true;
    char path[256];
    ToAsciiz(InstallDir, path);
    // The result is not looked at because the second probe decides, which also covers a directory
    // that exists but cannot be written. DOS makes one level at a time, so a missing parent ends
    // in the refusal.
    DosMakeDirectory(path);
    if (DirWritable(InstallDir)) {
        ShowPromptMessage(MakeText(""));
        return true;
    }
    ShowPromptMessage(Concat(Concat(MakeText(kErrorStart), InstallDir), MakeText(kRefusalEnd)));
    return false;
}

void EnterDirectory(const Text& directory) {
    if (directory.length == 0) return;
    if (directory.length >= 2 && directory.chars[1] == kColon) {
        // DOS numbers drives from 0, so C gives 2; the letter must already be upper case, as
        // NormaliseDirectory leaves it. Changing the directory on another drive does not select
        // that drive, hence the separate call.
        DosSelectDrive(static_cast<uint8_t>(directory.chars[0] - 'A'));
        if (directory.length == 2) return;
    }
    char path[256];
    ToAsciiz(directory, path);
    DosChangeDirectory(path);
}

namespace {
// The F10 steps; false when the directory was refused and editing goes on. A refused
// directory is neither remembered nor entered nor checked for space: the refusal on the
// message line is all that F10 does then.
bool AcceptInstallDir() {
    if (!PrepareInstallDir()) return false;
    WriteStateFile();
    EnterDirectory(InstallDir);
    CountReclaimable();
    CheckDiskSpace(true);
    return true;
}
}  // namespace

char AskInstallDir() {
    DrawPromptScreen();
    ShowInstallDir();
    KeyCode key;
    do {
        EditField(InstallDir, kInputFieldWidth, kInputFieldRow, kInputFieldColumn, StyleEmphasis, key);
        InstallDir = NormaliseDirectory(InstallDir);
        // EditField starts from the cells on the screen, so the normalised text has to be shown
        // before the next pass.
        ShowInstallDir();
        // A refused F10 becomes kNoKey, which keeps the loop going; Enter and the arrow keys that
        // end EditField likewise just start another pass.
        if (key == KeyF10 && !AcceptInstallDir()) key = kNoKey;
    } while (key != KeyEsc && key != KeyF10);
    if (key == KeyEsc) CancelInstallation();
    // The marker has no path, so it is looked up in the directory AcceptInstallDir has just
    // entered.
    return FileFound(MakeText(kUpgradeMarker)) ? kModeUpgrade : kModeNew;
}
