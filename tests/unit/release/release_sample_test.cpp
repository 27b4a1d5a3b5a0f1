// The sample command: 20 files of the entry table's sizes, the release's total unchanged,
// and QV.EXE, ROROVE.EXE and X00.EXE small MZ programs padded to their entries' sizes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "release_layout.h"
#include "release_sample.h"

namespace {

const int64_t kSampleTotalBytes = 2016605;  // what the 20 sample files have always made
const size_t kMzHeaderBytes = 32;           // the programs' two header paragraphs

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

uint16_t Word(const std::string& bytes, size_t offset) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1])
                                                                           << 8);
}

// The sample written once into a fresh folder for every test here.
const std::string& SampleFolder() {
    static std::string folder = [] {
        char pattern[] = "/tmp/zu-sample-XXXXXX";
        std::string dir = mkdtemp(pattern);
        EXPECT_EQ(0, SampleCommand(dir.c_str()));
        static std::string removal = "rm -rf '" + dir + "'";
        atexit([] { (void)system(removal.c_str()); });
        return dir;
    }();
    return folder;
}

TEST(SampleCommandTest, WritesTheTwentyFilesAtTheirSizes) {
    int64_t total = 0;
    for (int k = 1; k <= kEntryCount; k++) {
        SCOPED_TRACE(EntryFileName(k));
        struct stat info;
        ASSERT_EQ(0, stat((SampleFolder() + "/" + EntryFileName(k)).c_str(), &info));
        EXPECT_EQ(info.st_size, kEntryTableSizes[k - 1]);
        total += info.st_size;
    }
    EXPECT_EQ(total, kSampleTotalBytes);
}

TEST(SampleCommandTest, ProgramsAreMzFilesPaddedToTheirSizes) {
    struct Case {
        const char* name;
        size_t bytes;
    };
    const Case cases[] = {{"QV.EXE", 5824}, {"ROROVE.EXE", 42592}, {"X00.EXE", 16607}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = ReadAll(SampleFolder() + "/" + c.name);
        ASSERT_EQ(file.size(), c.bytes);
        EXPECT_EQ(file.substr(0, 2), "MZ");
        EXPECT_EQ(Word(file, 6), 0) << "relocations";
        EXPECT_EQ(Word(file, 8) * 16u, kMzHeaderBytes) << "header paragraphs";
        size_t lastPage = Word(file, 2), pages = Word(file, 4);
        size_t image = (pages - (lastPage != 0 ? 1 : 0)) * 512 + lastPage;
        EXPECT_GT(image, kMzHeaderBytes) << "a program after the header";
        EXPECT_LT(image, file.size()) << "the padding lies past the loaded image";
    }
}

// The other entries hold no program: filler text from their first byte.
TEST(SampleCommandTest, OtherEntriesStayFiller) {
    for (int k = 1; k <= kEntryCount; k++) {
        std::string name = EntryFileName(k);
        if (name == "QV.EXE" || name == "ROROVE.EXE" || name == "X00.EXE") continue;
        SCOPED_TRACE(name);
        std::string content, reason;
        ASSERT_TRUE(SampleContent(k, &content, &reason)) << reason;
        EXPECT_EQ(content.rfind("Q'Varlin 1.54 sample entry " + std::to_string(k) + ": " + name, 0), 0u);
    }
}

}  // namespace
