/*
 * Keeps the process state of the DOS world in static buffers (environment block, command tail,
 * program file) and starts other programs with it. The setters fill the buffers, and the getters
 * hand out pointers into them, so a later call changes what an earlier caller still holds. DosExec
 * resolves the program, opens it and the current directory as descriptors, turns the DOS tail and
 * the environment block into host lists, then starts the child and waits for it to end.
 */
#include "platform/host/dos_process.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/backend_hooks.h"
#include "platform/host/dos_confined.h"
#include "platform/host/dos_errors.h"
#include "platform/host/dos_listings.h"
#include "platform/host/dos_paths.h"
#include "platform/host/dos_strings.h"
#include "platform/host/dos_world.h"

extern char** environ;

namespace {
const int kEnvironmentSize = 32768;  // the most a DOS environment segment holds
const int kTailLength = 126;
const uint8_t kCarriageReturn = 13;
const int kMaxArguments = 64;
const char kOutsideDrives[] = "DOS_DRIVES maps no drive that holds the program's own file ";

char environmentBlock[kEnvironmentSize];
// A count byte, up to 126 characters and the carriage return: 128 bytes.
uint8_t commandTail[kTailLength + 2];
char programFile[kHostPathMax];
char programPath[kHostPathMax];
}  // namespace

void DosResetEnvironment() {
    int used = 0;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; entry++) {
        int length = static_cast<int>(StringLength(*entry)) + 1;
        // The extra 1 keeps room for the 0 that closes the block. The first entry that does not
        // fit ends the copy, even if later ones are shorter.
        if (used + length + 1 > kEnvironmentSize) break;
        memcpy(environmentBlock + used, *entry, static_cast<size_t>(length));
        used += length;
    }
    environmentBlock[used] = 0;
}

const char* DosEnvironment() { return environmentBlock; }

namespace {
char programFault[kHostPathMax + 64];
}  // namespace

const char* DosWorldSetProgramFile(const char* hostPath) {
    // An empty programFile marks a path that could not be resolved; DosProgramPath then gives "".
    if (realpath(hostPath, programFile) == nullptr) programFile[0] = 0;
    if (DosProgramPath()[0] != 0) return nullptr;
    const char* end = programFault + sizeof programFault - 1;
    const char* shown = programFile[0] != 0 ? programFile : hostPath;
    char* out = AppendCharacters(programFault, end, kOutsideDrives, sizeof kOutsideDrives);
    *AppendCharacters(out, end, shown, StringLength(shown)) = 0;
    return programFault;
}

// Worked out anew at each call from the resolved host file, with "" when no drive holds it.
const char* DosProgramPath() {
    const char* rest = nullptr;
    int drive = programFile[0] != 0 ? DosDriveOfHostPath(programFile, &rest) : -1;
    if (drive < 0) {
        programPath[0] = 0;
        return programPath;
    }
    programPath[0] = static_cast<char>('A' + drive);
    programPath[1] = ':';
    programPath[2] = '\\';
    DosShownPath(rest, programPath + 3, kHostPathMax - 3);
    return programPath;
}

// Words are joined by one blank and cut at 126 characters: "A" and "BC" give 4, 'A', ' ', 'B',
// 'C', 13.
void DosWorldSetCommandLine(int count, char** words) {
    int length = 0;
    for (int w = 0; w < count; w++) {
        for (const char* c = words[w]; *c != 0 && length < kTailLength; c++)
            commandTail[1 + length++] = static_cast<uint8_t>(*c);
        if (w + 1 < count && length < kTailLength) commandTail[1 + length++] = ' ';
    }
    commandTail[0] = static_cast<uint8_t>(length);
    commandTail[1 + length] = kCarriageReturn;
}

const uint8_t* DosCommandTail() {
    commandTail[1 + commandTail[0]] = kCarriageReturn;  // also before any command line is set
    return commandTail;
}

namespace {
// The tail's characters split at blanks, after the program as argument 0.
void SplitTail(const uint8_t* tail, char* words, char** arguments, const char* program) {
    // The caller's count byte can say up to 255, but words holds only 128 characters.
    int length = tail[0] > kTailLength ? kTailLength : tail[0];
    int count = 0;
    arguments[count++] = const_cast<char*>(program);
    int i = 0;
    while (i < length && tail[1 + i] != kCarriageReturn) {
        while (i < length && tail[1 + i] == ' ') i++;
        if (i >= length || tail[1 + i] == kCarriageReturn) break;
        // Words beyond the 63 that fit after the program are still walked over, just not listed.
        if (count < kMaxArguments) arguments[count++] = words + i;
        while (i < length && tail[1 + i] != ' ' && tail[1 + i] != kCarriageReturn) {
            words[i] = static_cast<char>(tail[1 + i]);
            i++;
        }
        // The 0 takes the place of the blank, so words keeps the tail's offsets: " /A B" puts "/A"
        // at 1 and "B" at 4.
        words[i] = 0;
        i++;
    }
    arguments[count] = nullptr;
}

// The list points into environmentBlock itself and ends with a null, so it needs capacity + 1
// places.
int EnvironmentList(char** list, int capacity) {
    int count = 0;
    for (char* entry = environmentBlock; *entry != 0 && count < capacity; entry += StringLength(entry) + 1)
        list[count++] = entry;
    list[count] = nullptr;
    return count;
}

// The child shares our memory until it execs (vfork), so when it cannot
// change to the directory or start the program it leaves the reason here.
volatile int childStartErrno;

// Runs the program (a descriptor of its file) in the directory (a descriptor too) and waits
// for it to end; gives the DOS error when the program could not be started, otherwise 0.
uint16_t StartAndWait(int directory, int program, char** arguments, char** environment) {
    // Clears the reason a former failed start may have left.
    childStartErrno = 0;
    pid_t child = vfork();
    if (child == 0) {
        if (fchdir(directory) == 0) {
            fexecve(program, arguments, environment);
            // A script's interpreter reads it through /dev/fd: that descriptor must stay open.
            if (errno == ENOENT && fcntl(program, F_SETFD, 0) == 0) fexecve(program, arguments, environment);
        }
        childStartErrno = errno;
        // Not exit, which would run the parent's exit handlers and flush its streams in the shared
        // memory.
        _exit(127);
    }
    if (child < 0) return DosLastError();
    int status;
    // A signal can interrupt the wait; without the retry we would go on while the program still
    // runs.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return childStartErrno != 0 ? DosErrorOfErrno(childStartErrno) : 0;
}
}  // namespace

DosResult DosExec(const char* program, const uint8_t* tail) {
    DosPath p;
    uint16_t error = DosResolvePath(program, &p);
    // DosResolvePath also succeeds when only the last name is missing, so existence is checked
    // here.
    if (error == 0 && (!p.named || !p.exists)) error = kDosFileNotFound;
    if (error == 0 && S_ISDIR(p.st.st_mode)) error = kDosAccessDenied;
    if (error != 0) return {true, error};
    int current = DosCurrentDriveIndex();
    int directory = DosConfinedOpen(current, DosDriveDirectory(current), O_PATH | O_DIRECTORY, 0);
    if (directory < 0) return {true, DosOpenError(directory)};
    int file = DosConfinedOpen(p.drive, p.relative, O_PATH, 0);
    if (file < 0) {
        close(directory);
        return {true, DosOpenError(file)};
    }
    char words[kTailLength + 2];
    char* arguments[kMaxArguments + 1];
    SplitTail(tail, words, arguments, p.host);
    // Each entry takes at least 2 bytes of the block, a character and its 0, so half its size is
    // enough pointers.
    static char* environment[kEnvironmentSize / 2];
    EnvironmentList(environment, kEnvironmentSize / 2 - 1);

    // Every earlier failure has returned by now, so begin and end stay paired.
    BackendExecBegin();
    uint16_t startError = StartAndWait(directory, file, arguments, environment);
    DosForgetListings();  // the program may have changed any directory
    BackendExecEnd();
    close(file);
    close(directory);
    return {startError != 0, startError};
}

void DosExit(uint8_t code) {
    BackendShutdown(code);
    exit(code);
}
