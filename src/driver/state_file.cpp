#include "driver/state_file.h"

#include "container/dos_handle.h"
#include "driver/run_state.h"
#include "platform/dos.h"
#include "platform/runtime/dos_names.h"
#include "platform/runtime/text_file.h"
#include "platform/toolkit/screen_toolkit.h"

namespace {
const char kStateFileName[] = "QVARLIN.INS";
// Where the new state file is written before it takes the name.
const char kStateFileTemporary[] = "QVARLIN.$$$";
const uint8_t kCarriageReturn = 13;
const uint8_t kLineFeed = 10;

// Upgrade only: removed one by one before the new files are unpacked.
const char* const kOldProgramFiles[] = {
    "QV.EXE", "VEVIDAVA.EXE", "VEVIDAVA.OVR", "VOVAZE.EXE", "VOVAZE.OVR", "ROROVE.EXE",
};
// Upgrade only: every member of the old version families, read-only ones included.
const char* const kOldVersionPatterns[] = {
    "QV00*.1*", "QV01*.1*", "QV02*.1*", "QV03*.1*", "QV04*.1*", "QV05*.1*",
};
// Every completed installation: the release executable and the old data and order files.
const char* const kObsoleteFiles[] = {
    "ZU-154.EXE",  "DATABASE.DAT", "DATABASE.IX",  "QVNODEL.DAT",  "QVNODEL.IX",
    "QVQUEUE.DAT", "QVQUEUE.IX",   "ORDER-QV.USA", "ORDER-QV.EUR", "ORDER-QV.AUS",
};

const char kOldNodelist[] = "NODELIST.AUT";
const char kNewNodelist[] = "QVNL.AUT";
const char kNodelistRenamed[] = "--- NOTE: NODELIST.AUT renamed to QVNL.AUT";
const char kNodelistToDelete[] = "--- NOTE: NODELIST.AUT should be deleted";
}  // namespace

// The two lines of the state file, or of the new one that a run cut off between removing
// the old and renaming the new left under its temporary name. That one counts only when it
// is whole, both lines ended by CR LF and nothing after them: one cut off while it was
// written would give a directory cut short.
void ReadStateFile() {
    TextFile file;
    bool temporary = !OpenTextFile(file, MakeText(kStateFileName));
    if (temporary && !OpenTextFile(file, MakeText(kStateFileTemporary))) return;
    Text release = ReleaseDir;
    Text install = InstallDir;
    if (!TextFileAtEnd(file)) release = ReadTextLine(file);
    if (!TextFileAtEnd(file)) install = ReadTextLine(file);
    bool whole =
        TextFileAtEnd(file) && file.consumed == static_cast<uint32_t>(release.length + install.length + 4);
    CloseTextFile(file);
    if (temporary && !whole) return;
    ReleaseDir = release;
    InstallDir = install;
}

namespace {
// One line of the state file, the text and CR LF: true when all of it was written.
bool WriteStateLine(int16_t handle, const Text& line) {
    static const uint8_t lineEnd[2] = {kCarriageReturn, kLineFeed};
    bool text =
        line.length == 0 || HandleWriteAll(handle, line.length, line.chars);  // a DOS write of 0 truncates
    return text && HandleWriteAll(handle, sizeof lineEnd, lineEnd);
}

// Both directories into a new file of that name: true when all of it was written.
bool WriteStateLines(const char* name) {
    int16_t handle = HandleCreate(MakeText(name));
    if (handle < 0) return false;
    bool written = WriteStateLine(handle, ReleaseDir) && WriteStateLine(handle, InstallDir);
    return HandleClose(handle) && written;
}
}  // namespace

// The new file is written in full under a temporary name before it replaces the old one,
// so that a full disk or an interruption never leaves an empty or partial state file.
// DOS renames onto no existing file: the old one goes just before the rename. A failed
// write, or an old file that cannot be deleted (a read-only one), leaves the old file as
// it was and removes the temporary one; a failed rename keeps the whole temporary file,
// which the next run reads in the old one's place.
void WriteStateFile() {
    if (WriteStateLines(kStateFileTemporary)) {
        DosResult removed = DosDelete(kStateFileName);
        if (!removed.failed || removed.value == kDosFileNotFound) {
            DosRename(kStateFileTemporary, kStateFileName);
            return;
        }
    }
    DosDelete(kStateFileTemporary);
}

void RemoveOldProgramFiles() {
    // Deleted quietly, as EraseQuietly does: a fixed name goes to DOS as it stands.
    for (const char* name : kOldProgramFiles) DosDelete(name);
    for (const char* pattern : kOldVersionPatterns) DeleteMatching(MakeText(pattern));
}

// The note says what happened: renamed only when the rename went through.
void ApplyNodelistRule() {
    if (!FileFound(MakeText(kOldNodelist))) return;
    bool renamed = !FileFound(MakeText(kNewNodelist)) && !DosRename(kOldNodelist, kNewNodelist).failed;
    WriteLine(MakeText(renamed ? kNodelistRenamed : kNodelistToDelete));
}

void RemoveObsoleteFiles() {
    for (const char* name : kObsoleteFiles) DosDelete(name);
}
