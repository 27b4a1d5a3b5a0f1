// Reading a release file back: its entries and whether its directory block is consistent.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

// The report on a release file from its first bytes (the stub and the directory block,
// fewer when the file is shorter) and its size: the entry lines, the zero-key notes and
// each inconsistency found; *consistent says whether there was none.
std::string DescribeRelease(const std::vector<uint8_t>& head, int64_t fileSize, bool* consistent);
// list FILE: 0 when the directory block is consistent, 1 when it is not or the file
// cannot be read.
int ListCommand(const char* path);
