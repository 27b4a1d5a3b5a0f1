#include "release_list.h"

#include <stdio.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "release_layout.h"

// The inconsistencies of a directory block against the file it came from.
static std::vector<std::string> FindInconsistencies(const DirectoryBlock& block, int64_t fileSize) {
    std::vector<std::string> problems;
    if (block.total != fileSize)
        problems.push_back("the stored total " + std::to_string(block.total) + " differs from the file size " +
                           std::to_string(fileSize));
    int64_t expected = kFirstEntryOffset;
    for (int k = 1; k <= kEntryCount; k++) {
        if (block.sizes[k - 1] < 0)
            problems.push_back("entry " + std::to_string(k) + " has a negative size");
        if (block.offsets[k - 1] != expected)
            problems.push_back("entry " + std::to_string(k) + " starts at " + std::to_string(block.offsets[k - 1]) +
                               ", expected " + std::to_string(expected));
        expected = static_cast<int64_t>(block.offsets[k - 1]) + block.sizes[k - 1];
    }
    if (expected != fileSize)
        problems.push_back("the last entry ends at " + std::to_string(expected) + ", the file at " +
                           std::to_string(fileSize));
    return problems;
}

std::string DescribeRelease(const std::vector<uint8_t>& file, bool* consistent) {
    std::ostringstream out;
    if (file.size() < static_cast<size_t>(kFirstEntryOffset)) {
        out << "the file is " << file.size() << " bytes, shorter than the stub and directory block ("
            << kFirstEntryOffset << ")\n";
        *consistent = false;
        return out.str();
    }
    std::vector<uint8_t> image(file.begin(), file.begin() + kFirstEntryOffset);
    MaskDirectory(image);
    DirectoryBlock block = DecodeDirectory(&image[kStubBytes]);
    out << "file size " << file.size() << ", stored total " << block.total << "\n";
    out << " k  name          size        offset      key\n";
    char line[128];
    for (int k = 1; k <= kEntryCount; k++) {
        snprintf(line, sizeof line, "%2d  %-12s  %10d  %10d  0x%02X\n", k, SlotName(block.names[k - 1]).c_str(),
                 block.sizes[k - 1], block.offsets[k - 1], EntryKeyIn(image, k));
        out << line;
    }
    for (int k = 1; k <= kEntryCount; k++)
        if (EntryKeyIn(image, k) == 0)
            out << "note: the key byte of entry " << k << " is zero; it is stored as it is\n";
    std::vector<std::string> problems = FindInconsistencies(block, static_cast<int64_t>(file.size()));
    for (const std::string& problem : problems) out << "inconsistent: " << problem << "\n";
    if (problems.empty()) out << "directory block consistent\n";
    *consistent = problems.empty();
    return out.str();
}

int ListCommand(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "list: cannot read %s\n", path);
        return 1;
    }
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool consistent = false;
    fputs(DescribeRelease(file, &consistent).c_str(), stdout);
    return consistent ? 0 : 1;
}
