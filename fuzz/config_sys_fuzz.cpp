// The serial driver check: the warning shows (and waits for a key) exactly when some line
// of CONFIG.SYS, once upper-cased and stripped of every character up to a blank, starts
// with DEVICE= and holds X00, by a model of its own of how the text is read.
//
// Input: the bytes of C:\CONFIG.SYS.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzz_support.h"
#include "platform/runtime/text_file.h"
#include "screens/serial_driver_check.h"

namespace {

const uint8_t kCarriageReturn = 13, kLineFeed = 10, kEndOfFileMark = 26;
const size_t kLineLimit = 255;

// The line as compared: its first 255 characters upper-cased (a to z only), then every
// character of code 32 or less removed.
bool LoadsX00(const std::string& line) {
    std::string kept;
    for (size_t i = 0; i < line.size() && i < kLineLimit; i++) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (static_cast<uint8_t>(c) > ' ') kept += c;
    }
    return kept.compare(0, 7, "DEVICE=") == 0 && kept.find("X00") != std::string::npos;
}

// The file as a text file reads it: up to the read limit and the first end-of-file mark,
// lines ended by CR LF, CR or LF.
bool ModelFindsX00(const uint8_t* data, size_t size) {
    if (size > kTextFileReadLimit) size = kTextFileReadLimit;
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find(static_cast<char>(kEndOfFileMark)));
    bool found = false;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        if (LoadsX00(text.substr(at, end - at))) found = true;
        at = end;
        if (at == text.size()) break;
        bool crLf = text[at] == kCarriageReturn && at + 1 < text.size() && text[at + 1] == kLineFeed;
        at += crLf ? 2 : 1;
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = setenv("COMSPEC", "C:\\COMMAND.COM", 1) == 0;
    (void)once;
    StartFuzzMachine();
    WriteHostFile(FuzzDriveFolder() + "/CONFIG.SYS", std::string(reinterpret_cast<const char*>(data), size));
    FuzzRun run = RunInstallerCode(CheckSerialDriver);
    bool warned = run.outcome == kFuzzWaited;
    if (!warned && run.outcome != kFuzzReturned) abort();
    if (warned != ModelFindsX00(data, size)) abort();
    return 0;
}
