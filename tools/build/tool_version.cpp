// The version line of the tools, from what the build was configured with.
#include "tools/build/tool_version.h"

#include <stdio.h>
#include <string.h>

#ifndef ZU_RELEASE
#define ZU_RELEASE "1.54"
#endif
#ifndef ZU_COMMIT
#define ZU_COMMIT "unknown"
#endif

void PrintToolVersion(const char* name) {
    printf("%s for release %s of the installer, commit %s\n", name, ZU_RELEASE, ZU_COMMIT);
}

bool AsksForVersion(const char* word) { return strcmp(word, "--version") == 0; }
