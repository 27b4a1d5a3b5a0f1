// The FAT image reader and writer on arbitrary images: extracting every file and adding a
// small tree each end with success or with a reason, never aborting, reading or writing
// outside the image, or following a cluster chain or a folder in a loop.
//
// Input: the image.
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "fat_image.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzMachine();
    const std::string& c = FuzzDriveFolder();
    std::string image = c + "/disk.img";
    WriteHostFile(image, std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    if (!ExtractImage(image.c_str(), (c + "/out").c_str(), &error) && error.empty()) abort();
    // A file replaced at the root and one added in a new or existing folder.
    std::string tree = c + "/add";
    mkdir(tree.c_str(), 0755);
    mkdir((tree + "/SUB").c_str(), 0755);
    WriteHostFile(tree + "/A.TXT", std::string(700, 'a'));
    WriteHostFile(tree + "/SUB/NEW.TXT", "new");
    error.clear();
    if (!AddFolderToImage(image.c_str(), image.c_str(), tree.c_str(), &error) && error.empty()) abort();
    return 0;
}
