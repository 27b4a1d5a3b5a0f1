// The DOS_DRIVES parser on any text: an accepted map maps only folders that exist, each for
// a letter the map names; a refused one maps nothing and names DOS_DRIVES and one entry of
// the map, as it stands there.
//
// Input: the map's text, '@' standing for the drive folder of the fuzz run followed by '/'
// (which holds the folders a and b/c and the file f), so that inputs reach folders that
// exist as well as ones that do not.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fuzz_support.h"
#include "platform/host/dos_drive_table.h"
#include "platform/host/dos_world.h"

namespace {

const char kPrefix[] = "DOS_DRIVES entry \"";

std::string MapOf(const uint8_t* data, size_t size, const std::string& folder) {
    std::string map;
    for (size_t i = 0; i < size && data[i] != 0; i++) {
        if (data[i] == '@')
            map += folder + "/";
        else
            map += static_cast<char>(data[i]);
    }
    return map;
}

// Whether the map holds an entry for drive d (its letter in either case, then '=').
bool NamesDrive(const std::string& map, int d) {
    size_t start = 0;
    for (;;) {
        size_t end = map.find(';', start);
        std::string entry = map.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (entry.size() >= 2 && entry[1] == '=' && ((entry[0] | 0x20) == 'a' + d)) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// Whether the rest of the line, after its opening quote, is an entry of the map, then its
// closing quote and the fault; or, in a line too long for its buffer, the start of that.
bool NamesAnEntryOf(const std::string& map, const std::string& rest) {
    size_t start = 0;
    for (;;) {
        size_t end = map.find(';', start);
        std::string named =
            map.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\": ";
        if (rest.compare(0, named.size(), named) == 0) return true;
        if (rest.size() < named.size() && named.compare(0, rest.size(), rest) == 0 && rest.size() > 1000)
            return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzMachine();
    const std::string& folder = FuzzDriveFolder();
    mkdir((folder + "/a").c_str(), 0755);
    mkdir((folder + "/b").c_str(), 0755);
    mkdir((folder + "/b/c").c_str(), 0755);
    WriteHostFile(folder + "/f", "a file");
    std::string map = MapOf(data, size, folder);

    const char* fault = DosWorldInit(map.c_str());
    if (fault == nullptr) {
        bool any = false;
        for (int d = 0; d < kDriveCount; d++) {
            if (!DosDriveMapped(d)) continue;
            any = true;
            const char* root = dosDrives[d].root[0] != 0 ? dosDrives[d].root : "/";
            struct stat st;
            if (stat(root, &st) != 0 || !S_ISDIR(st.st_mode)) abort();
            if (!map.empty() && !NamesDrive(map, d)) abort();
        }
        if (!any) abort();  // an empty map is C=/
    } else {
        for (int d = 0; d < kDriveCount; d++)
            if (DosDriveMapped(d)) abort();
        std::string line = fault;
        if (line.compare(0, sizeof kPrefix - 1, kPrefix) != 0) abort();
        if (!NamesAnEntryOf(map, line.substr(sizeof kPrefix - 1))) abort();
    }
    DosWorldInit(("C=" + folder).c_str());  // the fuzz machine's own drive again
    return 0;
}
