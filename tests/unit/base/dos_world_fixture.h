// A DOS world over two fresh temporary folders, mapped as drives C: and D:, for the
// tests of the DOS services.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host/dos_world.h"
#include "support/scenario.h"

namespace zu {

class DosWorldTest : public ::testing::Test {
protected:
    TempDir c;
    TempDir d;

    void SetUp() override { InitWorld(); }

    // A fresh DOS world over the same two folders.
    void InitWorld() { DosWorldInit(("C=" + c.path() + ";D=" + d.path()).c_str()); }

    // A file on drive C given by its host path below the drive's folder.
    void MakeFile(const std::string& below, const std::string& content = "") {
        WriteFile(c / below, content);
    }
    void MakeReadOnly(const std::string& below) { chmod((c / below).c_str(), 0444); }
    std::string CurrentDirectory(uint8_t drive) {
        char buffer[64] = "unchanged";
        DosResult r = DosGetCurrentDirectory(drive, buffer);
        return r.failed ? "error " + std::to_string(r.value) : std::string(buffer);
    }
};

// The handle of a successful open or create, failing the test otherwise.
inline uint16_t HandleOf(DosResult r) {
    EXPECT_FALSE(r.failed) << "DOS error " << r.value;
    return r.value;
}

// The names a search finds, in order; error (when given) is find-first's error or 0.
inline std::vector<std::string> FindAll(const std::string& pattern, uint16_t attributes,
                                        uint16_t* error = nullptr) {
    std::vector<std::string> found;
    DosFindData dta;
    DosResult r = DosFindFirst(pattern.c_str(), attributes, &dta);
    if (error != nullptr) *error = r.failed ? r.value : 0;
    if (r.failed) return found;
    while (!r.failed) {
        found.push_back(dta.name);
        r = DosFindNext(&dta);
    }
    EXPECT_EQ(kDosNoMoreFiles, r.value) << pattern;
    return found;
}

}  // namespace zu
