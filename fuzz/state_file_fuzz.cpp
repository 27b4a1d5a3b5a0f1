// The state file: both directories written and read back are the same two texts, and the
// file holds exactly them, each followed by CR LF (for texts without a CR, LF or
// end-of-file mark, which a line cannot hold).
//
// Input: the length of the first text, its characters, then the second text.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "driver/run_state.h"
#include "driver/state_file.h"
#include "fuzz_support.h"

namespace {

Text TextOf(const std::string& s) {
    Text t;
    t.length = static_cast<uint8_t>(s.size());
    memcpy(t.chars, s.data(), s.size());
    return t;
}

bool Holds(const Text& t, const std::string& s) {
    return t.length == s.size() && memcmp(t.chars, s.data(), s.size()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string release = input.substr(0, data[0]), install = input.substr(release.size());
    if (install.size() > 255) return 0;
    if ((release + install).find_first_of(std::string("\r\n\x1a", 3)) != std::string::npos) return 0;

    StartFuzzMachine();
    ReleaseDir = TextOf(release);
    InstallDir = TextOf(install);
    if (RunInstallerCode(WriteStateFile).outcome != kFuzzReturned) abort();
    if (ReadHostFile(FuzzDriveFolder() + "/QVARLIN.INS") != release + "\r\n" + install + "\r\n") abort();
    ReleaseDir = MakeText("not read");
    InstallDir = MakeText("not read");
    if (RunInstallerCode(ReadStateFile).outcome != kFuzzReturned) abort();
    if (!Holds(ReleaseDir, release) || !Holds(InstallDir, install)) abort();
    return 0;
}
