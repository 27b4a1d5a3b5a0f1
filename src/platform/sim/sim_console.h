// The scripted console's keyboard and screen: the key script typed as the program
// waits, snapshots on request, and the final screen and keyboard files at the end.
#pragma once
#include <string>

// Takes the script and the folder for the snapshots; false with a message in *error
// (the bad token and its line) when the script has a bad token.
bool SimConsoleStart(const std::string& script, const std::string& outDir, std::string* error);
// Runs the script up to and including its next `wait`; true when it typed a key.
bool SimRunToNextWait();
