// The release ZIP's check record and checksum run: any file is tested to an end, passed or
// failed; an archive stamped by the release tool passes, and fails once any single byte of
// what the record covers is changed.
//
// Input: the position (32-bit little-endian, taken modulo the covered length) and the XOR
// value (0 counts as 1) of the byte to change, then the file. The stamped archive is that
// file with an end-of-central-directory record after it.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "fuzz_support.h"
#include "integrity/integrity_record.h"
#include "zip_record.h"

namespace {

const size_t kFlipBytes = 5;
// An end-of-central-directory record of an empty archive with no comment.
const char kEmptyEndRecord[22] = {'P', 'K', 5, 6};
// Where the comment begins after that record: the covered bytes end two before it.
const int32_t kCoverBias = 2;

Text zipPath;
int32_t zipSize;
bool passed;

void Verify() { passed = VerifyReleaseZip(zipPath, zipSize); }

// The verdict on the file as it is now; the test must run to its end.
bool Verdict(const std::string& host) {
    zipSize = static_cast<int32_t>(ReadHostFile(host).size());
    StartFuzzScreen();
    if (RunInstallerCode(Verify).outcome != kFuzzReturned) abort();
    return passed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = freopen("/dev/null", "w", stdout) != nullptr;  // the tool's report lines
    (void)quiet;
    if (size < kFlipBytes) return 0;
    uint32_t flipAt = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
    uint8_t flip = data[4] != 0 ? data[4] : 1;
    std::string body(reinterpret_cast<const char*>(data + kFlipBytes), size - kFlipBytes);

    StartFuzzMachine();
    std::string host = FuzzDriveFolder() + "/ZU-154.ZIP";
    zipPath = MakeText("C:\\ZU-154.ZIP");
    WriteHostFile(host, body);
    Verdict(host);  // any verdict, as long as there is one

    std::string archive = body + std::string(kEmptyEndRecord, sizeof kEmptyEndRecord);
    WriteHostFile(host, archive);
    if (StampCommand(host.c_str()) != 0) abort();  // an archive this short is always stamped
    if (!Verdict(host)) abort();
    std::string stamped = ReadHostFile(host);
    int32_t covered = static_cast<int32_t>(archive.size()) - kCoverBias;
    stamped[flipAt % static_cast<uint32_t>(covered)] ^= static_cast<char>(flip);
    WriteHostFile(host, stamped);
    if (Verdict(host)) abort();
    return 0;
}
