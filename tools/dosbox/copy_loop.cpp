// COPYLOOP.EXE: the floor the DOS build's unpacking is measured against (tools/measure.sh).
// It copies every file of one folder into another, made when missing, through a 16 KB
// buffer, as the unpacking reads and writes its 20 files, and does nothing else.
//   COPYLOOP FROM TO
// Exit codes: 0 copied; 1 no two folders given; 2 a file cannot be read or written.
#include "platform/dos.h"
#include "tools/sample_programs/stand_in.h"

namespace {

const uint16_t kChunkBytes = 16384;
const uint16_t kSearchNormalFiles = 0;
const int kMaxPathLength = kMaxWordLength + sizeof(DosFindData::name) + 1;

char words[2][kMaxWordLength];
uint8_t chunk[kChunkBytes];

// folder, a backslash and name into path.
void JoinPath(char* path, const char* folder, const char* name) {
    int at = 0;
    for (; folder[at] != '\0'; at++) path[at] = folder[at];
    path[at++] = '\\';
    for (int i = 0; name[i] != '\0'; i++) path[at++] = name[i];
    path[at] = '\0';
}

bool CopyFile(const char* from, const char* to) {
    DosResult in = DosOpen(from, kOpenReadOnly);
    if (in.failed) return false;
    DosResult out = DosCreate(to, 0);
    bool copied = !out.failed;
    while (copied) {
        DosResult got = DosRead(in.value, chunk, kChunkBytes);
        if (got.failed || got.value == 0) {
            copied = !got.failed;
            break;
        }
        DosResult put = DosWrite(out.value, chunk, got.value);
        copied = !put.failed && put.value == got.value;
    }
    if (!out.failed) copied = !DosClose(out.value).failed && copied;
    DosClose(in.value);
    return copied;
}

}  // namespace

extern "C" uint8_t StandInRun(const uint8_t* commandTail) {
    if (SplitWords(commandTail, words, 2) != 2) return 1;
    DosMakeDirectory(words[1]);
    char pattern[kMaxPathLength], from[kMaxPathLength], to[kMaxPathLength];
    JoinPath(pattern, words[0], "*.*");
    DosFindData found;
    for (DosResult r = DosFindFirst(pattern, kSearchNormalFiles, &found); !r.failed;
         r = DosFindNext(&found)) {
        JoinPath(from, words[0], found.name);
        JoinPath(to, words[1], found.name);
        if (!CopyFile(from, to)) return 2;
    }
    return 0;
}
