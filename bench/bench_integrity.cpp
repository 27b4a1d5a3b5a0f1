// The integrity checksum run against its floor: the installer's run over a 1,048,000-byte
// file beside zlib's crc32 over the same file read the same way; the release tool's verify
// over a 67 MB file; and verify of a stamped ZIP of about 1 MB beside unzip -t of the same
// ZIP. Each pair is timed in the same run, and the ratios are counters.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <vector>

#include "bench_world.h"
#include "container/dos_handle.h"
#include "container/entry_extraction.h"
#include "integrity/integrity_record.h"
#include "platform/dos.h"

extern char** environ;

namespace {

const int32_t kFileBytes = 1048000;
const double kMegabyte = 1e6;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time of this thread, kernel time included: steadier than the wall clock on
// a busy machine for work that never waits.
double ThreadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A file of kFileBytes that does not compress, as BIG.ZIP on the drive.
void WriteBigFile(const bench::Drive& drive) {
    std::vector<char> bytes(kFileBytes);
    uint32_t x = 12345;
    for (char& b : bytes) b = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    std::ofstream(drive / "BIG.ZIP", std::ios::binary).write(bytes.data(), kFileBytes);
}

// zlib's crc32 over the first size bytes of the open file, read as the checksum run reads
// it: in blocks of kChunkBytes into ChunkBuffer through the DOS world.
uLong Crc32Run(int16_t handle, int32_t size) {
    HandleSeek(handle, 0);
    uLong crc = crc32(0, Z_NULL, 0);
    for (int32_t remaining = size; remaining > 0;) {
        uint16_t request = remaining > kChunkBytes ? kChunkBytes : static_cast<uint16_t>(remaining);
        DosResult read = DosRead(static_cast<uint16_t>(handle), ChunkBuffer, request);
        if (read.failed || read.value == 0) break;
        crc = crc32(crc, ChunkBuffer, read.value);
        remaining -= read.value;
    }
    return crc;
}

// Runs a program with its output thrown away, without a shell in between (a shell's own
// start would weigh on both sides of a ratio); its exit status, -1 when it did not run.
int RunQuietly(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

double TimedRun(const std::vector<std::string>& words, benchmark::State& state) {
    Clock::time_point start = Clock::now();
    if (RunQuietly(words) != 0) state.SkipWithError(("failed: " + words[0] + " " + words[1]).c_str());
    return SecondsSince(start);
}

}  // namespace

// The installer's run (the stub's code) and crc32, each over the whole file.
static void BM_ChecksumRunAgainstCrc32(benchmark::State& state) {
    bench::Drive drive;
    WriteBigFile(drive);
    int16_t handle = HandleOpen(MakeText("C:\\BIG.ZIP"));
    if (handle < 0) {
        state.SkipWithError("the file does not open");
        return;
    }
    double runSeconds = 0, crcSeconds = 0;
    for (auto _ : state) {
        double start = ThreadSeconds();
        Checksums sums = ComputeChecksums(handle, kFileBytes);
        runSeconds += ThreadSeconds() - start;
        benchmark::DoNotOptimize(sums);
        if (!sums.complete) {
            state.SkipWithError("the run did not cover the file");
            break;
        }
        start = ThreadSeconds();
        benchmark::DoNotOptimize(Crc32Run(handle, kFileBytes));
        crcSeconds += ThreadSeconds() - start;
    }
    HandleClose(handle);
    double bytes = static_cast<double>(state.iterations()) * kFileBytes;
    state.counters["run_MB_per_s"] = bytes / runSeconds / kMegabyte;
    state.counters["crc32_MB_per_s"] = bytes / crcSeconds / kMegabyte;
    state.counters["run_over_crc32"] = runSeconds / crcSeconds;
}
BENCHMARK(BM_ChecksumRunAgainstCrc32)->Unit(benchmark::kMillisecond);

// The release tool's verify, start to end, over a file of 64 copies of the 1,048,000 bytes
// that ends in a record, so that it checksums all of it: its rate.
static void BM_ReleaseToolVerifyRate(benchmark::State& state) {
    const int copies = 64;
    bench::Drive drive;
    WriteBigFile(drive);
    std::string path = drive / "HUGE.ZIP";
    bench::Run("for i in $(seq " + std::to_string(copies) + "); do cat " + bench::Quoted(drive / "BIG.ZIP") +
               "; done >" + bench::Quoted(path) + " && printf 'ZU15400002%060d' 0 >>" + bench::Quoted(path));
    double seconds = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        // Exit 1: the record's values are zeros, so the test fails after the whole run.
        if (RunQuietly({ZU_RELEASE_TOOL_PATH, "verify", path}) != 1) state.SkipWithError("verify did not run");
        seconds += SecondsSince(start);
    }
    double size = static_cast<double>(bench::fs::file_size(path));
    state.counters["verify_MB_per_s"] = static_cast<double>(state.iterations()) * size / seconds / kMegabyte;
}
BENCHMARK(BM_ReleaseToolVerifyRate)->Unit(benchmark::kMillisecond)->UseRealTime();

// verify and unzip -t of the same stamped ZIP of the 1,048,000-byte file.
static void BM_VerifyAgainstUnzipTest(benchmark::State& state) {
    bench::Drive drive;
    WriteBigFile(drive);
    bench::Run("cd " + bench::Quoted(drive / "") + " && zip -q -X -9 ONE-MB.ZIP BIG.ZIP");
    std::string zip = drive / "ONE-MB.ZIP";
    bench::Run(bench::Quoted(ZU_RELEASE_TOOL_PATH) + " stamp " + bench::Quoted(zip) + " >/dev/null");
    double verifySeconds = 0, unzipSeconds = 0;
    for (auto _ : state) {
        verifySeconds += TimedRun({ZU_RELEASE_TOOL_PATH, "verify", zip}, state);
        unzipSeconds += TimedRun({"unzip", "-tq", zip}, state);
    }
    double runs = static_cast<double>(state.iterations());
    state.counters["zip_bytes"] = static_cast<double>(bench::fs::file_size(zip));
    state.counters["verify_ms"] = verifySeconds / runs * 1e3;
    state.counters["unzip_t_ms"] = unzipSeconds / runs * 1e3;
    state.counters["verify_over_unzip_t"] = verifySeconds / unzipSeconds;
}
BENCHMARK(BM_VerifyAgainstUnzipTest)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole test of a stamped release ZIP of the sample as F10 runs it.
static void BM_VerifyReleaseZip(benchmark::State& state) {
    bench::Drive drive;
    bench::MakeSample(drive / "SAMPLE");
    bench::Run("cd " + bench::Quoted(drive / "SAMPLE") + " && zip -q -X -9 ../ZU-154.ZIP *");
    bench::Run(bench::Quoted(ZU_RELEASE_TOOL_PATH) + " stamp " + bench::Quoted(drive / "ZU-154.ZIP") +
               " >/dev/null");
    int32_t size = static_cast<int32_t>(bench::fs::file_size(drive / "ZU-154.ZIP"));

    for (auto _ : state) {
        if (!VerifyReleaseZip(MakeText("C:\\ZU-154.ZIP"), size)) {
            state.SkipWithError("the stamped ZIP does not verify");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["zip_bytes"] = size;
}
BENCHMARK(BM_VerifyReleaseZip)->Unit(benchmark::kMillisecond);
