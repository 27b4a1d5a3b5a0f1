// Building the release file: the stub padded to its fixed size, the masked directory
// block and the 20 entries scrambled with their key bytes.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

// The release file for a stub and the contents of the 20 entries, entry 1 first; empty
// with a message in *error when the stub or the result breaks the layout's limits.
std::vector<uint8_t> PackRelease(const std::vector<uint8_t>& stub, const std::vector<std::string>& entries,
                                 std::string* error);
// pack STUB DIR OUT: 0 on success, else a message and 1.
int PackCommand(const char* stubPath, const char* dir, const char* outPath);
