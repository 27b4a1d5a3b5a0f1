// A release file with arbitrary directory values: the start-up check accepts it exactly when
// the stored total is the file's size, and then unpacking all 20 entries ends, each file no
// longer than its entry's size nor than the release holds from its offset, its bytes the
// release's bytes unscrambled, and the progress bar never shrinks nor passes its 57 cells.
//
// Input: a flag byte (bit 0: store the file's true size as the total), the directory's
// total, 20 sizes and 20 offsets (32-bit little-endian), then the bytes after the block.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "container/dos_handle.h"
#include "container/entry_extraction.h"
#include "container/release_container.h"
#include "container/release_keys.h"
#include "driver/run_state.h"
#include "fuzz_support.h"
#include "platform/pc.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"
#include "screen/screen_services.h"

namespace {

const size_t kDirectoryValues = 1 + 2 * kEntryCount;
const size_t kHeaderBytes = 1 + 4 * kDirectoryValues;
const uint8_t kBarBackdrop = 0x1E;

int32_t LongAt(const uint8_t* p) {
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void PutLong(std::string& file, size_t at, int32_t value) {
    for (int i = 0; i < 4; i++) file[at + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

// Stub bytes that are never zero, so every entry is scrambled.
std::string Stub() {
    std::string stub(kStubBytes, '\0');
    for (int32_t i = 0; i < kStubBytes; i++) stub[i] = static_cast<char>((i * 131 + 17) % 251 + 1);
    return stub;
}

// The release file: stub, the block (names and the values given) masked, the rest.
std::string ReleaseFile(const uint8_t* data, size_t size, int32_t* sizes, int32_t* offsets) {
    std::string file = Stub();
    file.resize(kFirstEntryOffset, '\0');
    const uint8_t* values = data + 1;
    file.append(reinterpret_cast<const char*>(data + kHeaderBytes), size - kHeaderBytes);
    bool totalIntact = data[0] & 1;
    PutLong(file, kStubBytes + kDirectoryTotal,
            totalIntact ? static_cast<int32_t>(file.size()) : LongAt(values));
    for (int i = 0; i < kEntryCount; i++) {
        memcpy(&file[kStubBytes + kDirectoryNames + i * kNameSlotBytes], EntryNames[i], kNameSlotBytes);
        sizes[i] = LongAt(values + 4 * (1 + i));
        offsets[i] = LongAt(values + 4 * (1 + kEntryCount + i));
        PutLong(file, kStubBytes + kDirectorySizes + 4 * i, sizes[i]);
        PutLong(file, kStubBytes + kDirectoryOffsets + 4 * i, offsets[i]);
    }
    for (int32_t x = kStubBytes; x < kFirstEntryOffset; x++) file[x] ^= file[x - kMaskDistance];
    return file;
}

// The bar is watched cell by cell: each change of video memory is one cell the bar just
// filled, which is noted and put back, so every later fill shows all its cells again.
uint8_t barAttribute;
int fillNow;  // cells of the fill being drawn
int fillMax;  // the most cells any fill has had
bool barShrank, barOverran;

uint16_t BarCellOffset(int column) { return static_cast<uint16_t>(kProgressRow * 160 + column * 2 + 1); }

void WatchBar() {
    static bool inside = false;
    if (inside) return;
    inside = true;
    for (int column = 0; column < 80; column++) {
        if (PcPeekVideo(VideoSegment, BarCellOffset(column)) != barAttribute) continue;
        int cell = column - kProgressColumn;
        if (cell < 0 || cell >= kProgressCells) barOverran = true;
        if (cell == 0) {  // a new fill starts: the one before must not be smaller than any earlier
            if (fillNow < fillMax) barShrank = true;
            fillNow = 0;
        }
        if (cell + 1 > fillNow) fillNow = cell + 1;
        if (fillNow > fillMax) fillMax = fillNow;
        PcPokeVideo(VideoSegment, BarCellOffset(column), kBarBackdrop);
    }
    inside = false;
}

int32_t fileSize;
int entry;

void LoadDirectory() {
    ReleaseHandle = HandleOpen(MakeText("C:\\ZU-154.EXE"));
    LoadReleaseDirectory(fileSize);
}

void ExtractOne() { ExtractEntry(entry); }

// The most bytes an entry can be unpacked to: its size, within what the file holds from
// its offset.
int64_t Allowed(int32_t size, int32_t offset) {
    if (size < 0 || offset < 0 || offset > fileSize) return 0;
    int64_t held = fileSize - static_cast<int64_t>(offset);
    return size < held ? size : held;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    int32_t sizes[kEntryCount], offsets[kEntryCount];
    std::string file = ReleaseFile(data, size, sizes, offsets);
    fileSize = static_cast<int32_t>(file.size());
    int32_t storedTotal = (data[0] & 1) ? fileSize : LongAt(data + 1);

    StartFuzzMachine();
    WriteHostFile(FuzzDriveFolder() + "/ZU-154.EXE", file);
    FuzzRun load = RunInstallerCode(LoadDirectory);
    if (storedTotal != fileSize) {
        if (load.outcome != kFuzzEnded || load.exitCode != kExitFatal) abort();  // must refuse
        HandleClose(ReleaseHandle);
        return 0;
    }
    if (load.outcome != kFuzzReturned) abort();

    StartProgress(fileSize);  // as start-up does
    for (int column = 0; column < 80; column++)
        PcPokeVideo(VideoSegment, BarCellOffset(column), kBarBackdrop);
    barAttribute = StyleToAttribute(StyleInverse);
    fillNow = fillMax = 0;
    barShrank = barOverran = false;
    FuzzScreenObserver = WatchBar;
    for (entry = 1; entry <= kEntryCount; entry++) {
        if (RunInstallerCode(ExtractOne).outcome != kFuzzReturned) abort();
        Text name = UnpackedName(entry);  // QV.EXE waits under another name until the end
        std::string unpacked = ReadHostFile(
            FuzzDriveFolder() + "/" + std::string(reinterpret_cast<const char*>(name.chars), name.length));
        int i = entry - 1;
        if (static_cast<int64_t>(unpacked.size()) > Allowed(sizes[i], offsets[i])) abort();
        char key = file[kEntryKeyPositions[i]];
        for (size_t j = 0; j < unpacked.size(); j++)
            if (unpacked[j] != static_cast<char>(file[offsets[i] + j] ^ key)) abort();
    }
    FuzzScreenObserver = nullptr;
    if (fillNow < fillMax || barShrank || barOverran) abort();
    if (RunInstallerCode(PlaceInstallationMark).outcome != kFuzzReturned) abort();
    HandleClose(ReleaseHandle);
    return 0;
}
