// Test helper for the container and extraction tests: a small release file packed by
// hand from a fake stub, loaded the way start-up loads the real one, over a DOS world
// on a temporary drive C:.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "container/dos_handle.h"
#include "container/entry_extraction.h"
#include "container/release_container.h"
#include "container/release_keys.h"
#include "driver/run_state.h"
#include "platform/host/dos_world.h"
#include "platform/pc.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/screen_services.h"
#include "support/installer_test.h"
#include "support/machine_screen.h"
#include "support/scenario.h"

namespace fake {

const size_t kFakeStubBytes = 20000;

// Stub bytes that are never zero, so every key byte scrambles.
inline std::vector<uint8_t> FakeStub(size_t size = kFakeStubBytes) {
    std::vector<uint8_t> stub(size);
    for (size_t i = 0; i < size; i++) stub[i] = static_cast<uint8_t>((i * 131 + 17) % 251 + 1);
    return stub;
}

// Entry content with every byte value, different for each entry.
inline std::string EntryContent(int k, int32_t size) {
    std::string content(static_cast<size_t>(size), '\0');
    for (int32_t i = 0; i < size; i++) content[i] = static_cast<char>((k * 31 + i * 7 + i / 256) & 0xFF);
    return content;
}

struct Directory {
    int32_t total = 0;
    int32_t sizes[kEntryCount] = {};
    int32_t offsets[kEntryCount] = {};
};

inline Directory WellFormed(const std::vector<std::string>& entries) {
    Directory d;
    int32_t offset = kFirstEntryOffset;
    for (int i = 0; i < kEntryCount; i++) {
        d.sizes[i] = static_cast<int32_t>(entries[i].size());
        d.offsets[i] = offset;
        offset += d.sizes[i];
    }
    d.total = offset;
    return d;
}

inline void PutLong(std::string& file, size_t at, int32_t value) {
    for (int i = 0; i < 4; i++) file[at + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

// The release file: stub padded to 46,000, the masked block, the scrambled entries.
inline std::string Pack(const std::vector<uint8_t>& stub, const Directory& d,
                        const std::vector<std::string>& entries) {
    std::string file(stub.begin(), stub.end());
    file.resize(kFirstEntryOffset, '\0');
    PutLong(file, kStubBytes + kDirectoryTotal, d.total);
    for (int i = 0; i < kEntryCount; i++) {
        for (int j = 0; j < kNameSlotBytes; j++)
            file[kStubBytes + kDirectoryNames + i * kNameSlotBytes + j] = static_cast<char>(EntryNames[i][j]);
        PutLong(file, kStubBytes + kDirectorySizes + 4 * i, d.sizes[i]);
        PutLong(file, kStubBytes + kDirectoryOffsets + 4 * i, d.offsets[i]);
    }
    for (int32_t x = kStubBytes; x < kFirstEntryOffset; x++) file[x] ^= file[x - kMaskDistance];
    for (int k = 1; k <= kEntryCount; k++) {
        char key = file[kEntryKeyPositions[k - 1]];
        for (char c : entries[k - 1]) file.push_back(c ^ key);
    }
    return file;
}

inline std::vector<std::string> EntriesOfSizes(const std::vector<int32_t>& sizes) {
    std::vector<std::string> entries;
    for (int k = 1; k <= kEntryCount; k++) entries.push_back(EntryContent(k, sizes[k - 1]));
    return entries;
}

// The rows of the text screen, trailing blanks removed, one per line.
inline std::string ScreenText() {
    std::string text;
    for (int row = 0; row < 25; row++) {
        std::string line;
        for (int column = 0; column < 80; column++)
            line += static_cast<char>(
                PcPeekVideo(VideoSegment, static_cast<uint16_t>(row * kBytesPerRow + column * 2)));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.pop_back();
        text += line + "\n";
    }
    return text;
}

// For death tests: the child shows its screen on standard error as it ends, each row as
// "row N: text", then "cursor ROW COLUMN", so that a test can match the line the
// installer wrote and where it stands.
inline void ShowScreenAtExit() {
    atexit([] {
        zu::Screen screen = zu::CurrentScreen();
        for (int row = 0; row < 25; row++) fprintf(stderr, "row %d: %s\n", row, screen.Row(row).c_str());
        fprintf(stderr, "cursor %d %d\n", screen.cursorRow, screen.cursorColumn);
    });
}

const char* const kReleaseName = "C:\\ZU-154.EXE";

// A temporary drive C:, current, with a colour display and the toolkit ready.
class DosWorldTest : public zu::InstallerTest {
protected:
    void TearDown() override {
        if (ReleaseHandle >= 0) HandleClose(ReleaseHandle);
        ReleaseHandle = -1;
    }

    std::string Host(const std::string& name) const { return drive / name; }

    // Writes the release file, opens it as start-up does and loads its directory;
    // sets the progress counters as start-up does.
    void Load(const std::string& file) {
        zu::WriteFile(Host("ZU-154.EXE"), file);
        ReleaseHandle = HandleOpen(MakeText(kReleaseName));
        ASSERT_GE(ReleaseHandle, 0);
        LoadReleaseDirectory(static_cast<int32_t>(file.size()));
        StartProgress(static_cast<int32_t>(file.size()));
    }
};

}  // namespace fake
