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

static const char kLegend[] = "\001INSTALLATION: F10\001-Continue, \001ESC\001-Cancel";
static const char kBoxCaption[] = "DIRECTORY TO INSTALL Q'VARLIN";
static const char kExplanation[] = "Q'Varlin will be installed in the specified directory.";
static const char kProbeName[] = "TE$T.$$$";
static const char kRefusalEnd[] = " cannot be created";
static const char kUpgradeMarker[] = "QV.EXE";

static const uint8_t kExplanationRow = 6;
static const uint8_t kExplanationColumn = 5;

static const uint8_t kBackslash = '\\';
static const uint8_t kColon = ':';
static const KeyCode kNoKey = 0;

bool DirWritable(const Text& directory) {
    Text probe = InDirectory(directory, MakeText(kProbeName));
    int16_t handle = HandleCreate(probe);
    if (handle < 0) return false;
    HandleClose(handle);
    EraseQuietly(probe);
    return true;
}

static void DrawPromptScreen() {
    DrawInstallationTitle();
    ShowKeyLegend(kLegend);
    DiscardTypeAhead();
    DrawInputBox(kBoxCaption);
    WriteStyledString(kExplanation, kExplanationRow, kExplanationColumn, StyleText);
}

static void ShowInstallDir() {
    ShowInputField(InstallDir);
}

// "\" or a drive letter, a colon and a backslash: the root of the current or that drive.
static bool NamesRoot(const Text& directory) {
    if (directory.length == 1) return directory.chars[0] == kBackslash;
    return directory.length == 3 && directory.chars[1] == kColon && directory.chars[2] == kBackslash;
}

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
        DosSelectDrive(static_cast<uint8_t>(directory.chars[0] - 'A'));
        if (directory.length == 2) return;
    }
    char path[256];
    ToAsciiz(directory, path);
    DosChangeDirectory(path);
}

// The F10 steps; false when the directory was refused and editing goes on. A refused
// directory is neither remembered nor entered nor checked for space: the refusal on the
// message line is all that F10 does then.
static bool AcceptInstallDir() {
    if (!PrepareInstallDir()) return false;
    WriteStateFile();
    EnterDirectory(InstallDir);
    CountReclaimable();
    CheckDiskSpace(true);
    return true;
}

char AskInstallDir() {
    DrawPromptScreen();
    ShowInstallDir();
    KeyCode key;
    do {
        EditField(InstallDir, kInputFieldWidth, kInputFieldRow, kInputFieldColumn, StyleEmphasis, key);
        InstallDir = NormaliseDirectory(InstallDir);
        ShowInstallDir();
        if (key == KeyF10 && !AcceptInstallDir()) key = kNoKey;
    } while (key != KeyEsc && key != KeyF10);
    if (key == KeyEsc) CancelInstallation();
    return FileFound(MakeText(kUpgradeMarker)) ? kModeUpgrade : kModeNew;
}
