// The sample release: the 20 files of the 1.54 entry table with their exact names and
// sizes and deterministic, text-like content that compresses well.
#pragma once
#include <string>

// The content of sample entry k (1 to 20).
std::string SampleContent(int k);
// Writes the 20 sample files into dir; 0 on success, else a message and 1.
int SampleCommand(const char* dir);
