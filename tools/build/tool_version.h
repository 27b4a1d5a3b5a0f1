// What every tool says to --version: the release of the installer it builds or runs, and
// the commit of the source it was built from.
#pragma once

// Writes "NAME for release 1.54 of the installer, commit C" on standard output, C being
// the commit the build was configured at, or "unknown" outside a git checkout.
void PrintToolVersion(const char* name);
// Whether the word asks for the version (--version).
bool AsksForVersion(const char* word);
