// The sample release: the 20 files of the 1.54 entry table with their exact names and
// sizes and deterministic, text-like content that compresses well; QV.EXE, ROROVE.EXE and
// X00.EXE begin with small real-mode DOS programs of our own, the rest of them filler.
#pragma once
#include <string>

// The content of sample entry k (1 to 20) into *content; false with the reason when an
// embedded program does not fit its entry.
bool SampleContent(int k, std::string* content, std::string* reason);
// Writes the 20 sample files into dir; 0 on success, else a message and 1.
int SampleCommand(const char* dir);
