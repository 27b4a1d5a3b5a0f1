/*
 * Reports on a release file from its first bytes and its size, without reading the entries
 * themselves. ListCommand reads the stub and the directory block and hands them to
 * DescribeRelease, which unmasks and decodes a copy, prints the table and then adds what
 * FindInconsistencies objects to. The same list of problems decides the exit code, so a damaged
 * directory still gets its full listing.
 */
#include "release_list.h"

#include <stdio.h>

#include <algorithm>
#include <sstream>

#include "release_layout.h"
#include "tool_file.h"

namespace {
// The inconsistencies of a directory block against the file it came from.
std::vector<std::string> FindInconsistencies(const DirectoryBlock& block, int64_t fileSize) {
    std::vector<std::string> problems;
    if (block.total != fileSize)
        problems.push_back("the stored total " + std::to_string(static_cast<uint32_t>(block.total)) +
                           " differs from the file size " + std::to_string(fileSize));
    // Each entry is expected where the one before it ends by its own stored offset and size, not
    // by a sum from the start, so one wrong offset does not spoil all the lines after it. If entry
    // 2 is stored at 52258 instead of 52248, it is reported, and so is entry 3 when it stands at
    // its proper place, but entry 4 is not.
    int64_t expected = kFirstEntryOffset;
    for (int k = 1; k <= kEntryCount; k++) {
        if (block.sizes[k - 1] < 0)
            problems.push_back("entry " + std::to_string(k) +
                               " has a size past 2147483647 (negative, as the installer counts)");
        if (block.offsets[k - 1] != expected)
            problems.push_back("entry " + std::to_string(k) + " starts at " +
                               std::to_string(static_cast<uint32_t>(block.offsets[k - 1])) + ", expected " +
                               std::to_string(expected));
        // Widened before adding, since two 32-bit values from a damaged block can exceed 32 bits.
        expected = static_cast<int64_t>(block.offsets[k - 1]) + block.sizes[k - 1];
    }
    if (expected != fileSize)
        problems.push_back("the last entry ends at " + std::to_string(expected) + ", the file at " +
                           std::to_string(fileSize));
    return problems;
}

// A name slot's characters as they can stand in a listing: a control byte, or one past
// ASCII, as \xNN, so a file that is not a release cannot send the terminal its bytes.
std::string PrintableName(const std::string& name) {
    std::string shown;
    char escaped[8];
    for (char c : name) {
        // Without the unsigned byte a negative char would be widened with its sign and print as
        // eight hex digits instead of two.
        uint8_t byte = static_cast<uint8_t>(c);
        // The backslash is escaped as well, as \x5C, so that a name holding the characters \x41
        // cannot be mistaken for an escaped byte.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += c;
        } else {
            snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}
}  // namespace

std::string DescribeRelease(const std::vector<uint8_t>& head, int64_t fileSize, bool* consistent) {
    std::ostringstream out;
    // Both lengths are tested because the copy below takes kFirstEntryOffset bytes from head,
    // whatever fileSize says.
    if (fileSize < kFirstEntryOffset || head.size() < static_cast<size_t>(kFirstEntryOffset)) {
        out << "the file is " << fileSize << " bytes, shorter than the stub and directory block ("
            << kFirstEntryOffset << ")\n";
        *consistent = false;
        return out.str();
    }
    // Unmasking works in place, so it is done on a copy; the stub has to be in it, as it supplies
    // both the mask and the key bytes.
    std::vector<uint8_t> image(head.begin(), head.begin() + kFirstEntryOffset);
    MaskDirectory(image);
    DirectoryBlock block = DecodeDirectory(&image[kStubBytes]);
    out << "file size " << fileSize << ", stored total " << static_cast<uint32_t>(block.total) << "\n";
    out << " k  name          size        offset      key\n";
    char line[192];
    for (int k = 1; k <= kEntryCount; k++) {
        // Escaped names can be longer than the 12 columns, which then shifts the rest of the line;
        // snprintf cuts a line that would not fit the buffer.
        snprintf(line, sizeof line, "%2d  %-12s  %10u  %10u  0x%02X\n", k,
                 PrintableName(SlotName(block.names[k - 1])).c_str(),
                 static_cast<uint32_t>(block.sizes[k - 1]), static_cast<uint32_t>(block.offsets[k - 1]),
                 EntryKeyIn(image, k));
        out << line;
    }
    // These notes do not count as inconsistencies and leave *consistent alone.
    for (int k = 1; k <= kEntryCount; k++)
        if (EntryKeyIn(image, k) == 0)
            out << "note: the key byte of entry " << k << " is zero; it is stored as it is\n";
    std::vector<std::string> problems = FindInconsistencies(block, fileSize);
    for (const std::string& problem : problems) out << "inconsistent: " << problem << "\n";
    if (problems.empty()) out << "directory block consistent\n";
    *consistent = problems.empty();
    return out.str();
}

int ListCommand(const char* path) {
    ToolFile file;
    std::string reason;
    if (!OpenToolFile(path, false, &file, &reason)) {
        fprintf(stderr, "zu154-release list: cannot read %s: %s\n", path, reason.c_str());
        return 1;
    }
    // Only the stub and the directory block are read; the rest counts by its size.
    std::vector<uint8_t> head(static_cast<size_t>(std::min<int64_t>(file.size, kFirstEntryOffset)));
    // The result is kept until the file is closed, so both outcomes release the descriptor. An
    // empty file asks for 0 bytes, which succeeds, and DescribeRelease then reports it as too
    // short.
    bool read = ReadToolFileAt(file, 0, head.data(), head.size());
    int64_t size = file.size;
    CloseToolFile(&file);
    if (!read) {
        fprintf(stderr, "zu154-release list: cannot read %s: %s\n", path, kReadFailed);
        return 1;
    }
    bool consistent = false;
    fputs(DescribeRelease(head, size, &consistent).c_str(), stdout);
    return consistent ? 0 : 1;
}
