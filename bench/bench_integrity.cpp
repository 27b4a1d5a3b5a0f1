// The integrity checksum run against its anchors: the installer's run over a 1,048,000-byte
// file beside zlib's crc32 over the same file read the same way; the release tool's verify
// over a 67 MB file beside crc32 reading that file in this process; and verify of a stamped
// ZIP of about 1 MB beside unzip -t of the same ZIP. Every iteration times a figure and its
// anchor one after the other (the order turning each time), and each counter is the median
// of its per-iteration values, so that a moment of load on the machine weighs on neither
// side alone; the benchmarks repeat, and tools/measure.sh reads the medians.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fstream>
#include <vector>

#include "bench_world.h"
#include "container/dos_handle.h"
#include "container/entry_extraction.h"
#include "integrity/integrity_record.h"
#include "platform/dos.h"

namespace {

using bench::Samples;

const int32_t kFileBytes = 1048000;
const double kMegabyte = 1e6;
const int kRepetitions = 5;
const int kSpawnRepetitions = 3;  // for the benchmarks that start programs: each takes longer

// A file of kFileBytes that does not compress, as BIG.ZIP on the drive, on the disk.
void WriteBigFile(const bench::Drive& drive) {
    std::vector<char> bytes(kFileBytes);
    uint32_t x = 12345;
    for (char& b : bytes) b = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    std::ofstream(drive / "BIG.ZIP", std::ios::binary).write(bytes.data(), kFileBytes);
    bench::FlushToDisk(drive / "BIG.ZIP");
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

// Seconds of crc32 over a whole file, opened and read in this process as Crc32Run reads;
// the processor seconds of this thread in *processorSeconds.
double Crc32OfFileSeconds(const char* dosPath, int32_t size, double* processorSeconds) {
    bench::Clock::time_point start = bench::Clock::now();
    double processorStart = bench::ThreadSeconds();
    int16_t handle = HandleOpen(MakeText(dosPath));
    if (handle < 0) return -1;
    benchmark::DoNotOptimize(Crc32Run(handle, size));
    HandleClose(handle);
    *processorSeconds = bench::ThreadSeconds() - processorStart;
    return bench::SecondsSince(start);
}

}  // namespace

namespace {
// The installer's run (the stub's code) and crc32, each over the whole file, in this
// thread's processor time.
void BM_ChecksumRunAgainstCrc32(benchmark::State& state) {
    bench::Drive drive;
    WriteBigFile(drive);
    int16_t handle = HandleOpen(MakeText("C:\\BIG.ZIP"));
    if (handle < 0) {
        state.SkipWithError("the file does not open");
        return;
    }
    Samples run, crc, ratio;
    bool complete = true;
    int turn = 0;
    auto checksumRun = [&] {
        double start = bench::ThreadSeconds();
        complete = ComputeChecksums(handle, kFileBytes).complete && complete;
        return bench::ThreadSeconds() - start;
    };
    auto crc32Run = [&] {
        double start = bench::ThreadSeconds();
        benchmark::DoNotOptimize(Crc32Run(handle, kFileBytes));
        return bench::ThreadSeconds() - start;
    };
    for (auto _ : state) {
        bench::TimedPair seconds = bench::TimedInTurn(turn++, checksumRun, crc32Run);
        if (!complete) {
            state.SkipWithError("the run did not cover the file");
            break;
        }
        run.Add(kFileBytes / seconds.first / kMegabyte);
        crc.Add(kFileBytes / seconds.second / kMegabyte);
        ratio.Add(seconds.first / seconds.second);
    }
    HandleClose(handle);
    state.counters["run_MB_per_s"] = run.Median();
    state.counters["crc32_MB_per_s"] = crc.Median();
    state.counters["run_over_crc32"] = ratio.Median();
}
}  // namespace
BENCHMARK(BM_ChecksumRunAgainstCrc32)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

namespace {
// The release tool's verify, start to end, over a file of 64 copies of the 1,048,000 bytes
// that ends in a record, so that it checksums all of it: its rate, beside crc32 reading the
// same file here; and the tool's start alone (its help text), which the rate includes. The
// rates by the wall clock, and by the processor time each used (the tool's, this thread's),
// which leaves out the waits for a processor that other work on the machine holds.
void BM_ReleaseToolVerifyRate(benchmark::State& state) {
    const int copies = 64;
    bench::Drive drive;
    WriteBigFile(drive);
    std::string path = drive / "HUGE.ZIP";
    bench::Run("for i in $(seq " + std::to_string(copies) + "); do cat " + bench::Quoted(drive / "BIG.ZIP") +
               "; done >" + bench::Quoted(path) + " && printf 'ZU15400002%060d' 0 >>" + bench::Quoted(path));
    bench::FlushToDisk(path);
    double size = static_cast<double>(bench::fs::file_size(path));
    // Exit 1: the record's values are zeros, so the test fails after the whole run.
    const std::vector<std::string> verify = {ZU_RELEASE_TOOL_PATH, "verify", path};
    Samples rate, crcRate, ratio, processorRate, crcProcessorRate, startMs;
    double verifyProcessor = 0, crcProcessor = 0;
    int turn = 0;
    for (auto _ : state) {
        bench::TimedPair seconds = bench::TimedInTurn(
            turn++, [&] { return bench::TimedRun(verify, 1, &verifyProcessor); },
            [&] { return Crc32OfFileSeconds("C:\\HUGE.ZIP", static_cast<int32_t>(size), &crcProcessor); });
        double startSeconds = bench::TimedRun({ZU_RELEASE_TOOL_PATH, "help"});
        if (seconds.first < 0 || seconds.second < 0 || startSeconds < 0) {
            state.SkipWithError("verify, the crc32 read or the tool's start failed");
            break;
        }
        rate.Add(size / seconds.first / kMegabyte);
        crcRate.Add(size / seconds.second / kMegabyte);
        ratio.Add(seconds.first / seconds.second);
        processorRate.Add(size / verifyProcessor / kMegabyte);
        crcProcessorRate.Add(size / crcProcessor / kMegabyte);
        startMs.Add(startSeconds * 1e3);
    }
    state.counters["verify_MB_per_s"] = rate.Median();
    state.counters["crc32_read_MB_per_s"] = crcRate.Median();
    state.counters["verify_over_crc32_read"] = ratio.Median();
    state.counters["verify_processor_MB_per_s"] = processorRate.Median();
    state.counters["crc32_read_processor_MB_per_s"] = crcProcessorRate.Median();
    state.counters["tool_start_ms"] = startMs.Median();
}
}  // namespace
BENCHMARK(BM_ReleaseToolVerifyRate)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->MinWarmUpTime(0.2)
    ->Repetitions(kSpawnRepetitions)
    ->ReportAggregatesOnly(true);

namespace {
// verify and unzip -t of the same stamped ZIP of the 1,048,000-byte file.
void BM_VerifyAgainstUnzipTest(benchmark::State& state) {
    bench::Drive drive;
    WriteBigFile(drive);
    bench::Run("cd " + bench::Quoted(drive / "") + " && zip -q -X -9 ONE-MB.ZIP BIG.ZIP");
    std::string zip = drive / "ONE-MB.ZIP";
    bench::Run(bench::Quoted(ZU_RELEASE_TOOL_PATH) + " stamp " + bench::Quoted(zip) + " >/dev/null");
    bench::FlushToDisk(zip);
    const std::vector<std::string> verify = {ZU_RELEASE_TOOL_PATH, "verify", zip};
    const std::vector<std::string> unzipTest = {"unzip", "-tq", zip};
    Samples verifyMs, unzipMs, ratio;
    int turn = 0;
    for (auto _ : state) {
        bench::TimedPair seconds = bench::TimedInTurn(
            turn++, [&] { return bench::TimedRun(verify); }, [&] { return bench::TimedRun(unzipTest); });
        if (seconds.first < 0 || seconds.second < 0) {
            state.SkipWithError("verify or unzip -t failed");
            break;
        }
        verifyMs.Add(seconds.first * 1e3);
        unzipMs.Add(seconds.second * 1e3);
        ratio.Add(seconds.first / seconds.second);
    }
    state.counters["zip_bytes"] = static_cast<double>(bench::fs::file_size(zip));
    state.counters["verify_ms"] = verifyMs.Median();
    state.counters["unzip_t_ms"] = unzipMs.Median();
    state.counters["verify_over_unzip_t"] = ratio.Median();
}
}  // namespace
BENCHMARK(BM_VerifyAgainstUnzipTest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.1)
    ->Repetitions(kSpawnRepetitions)
    ->ReportAggregatesOnly(true);

namespace {
// The whole test of a stamped release ZIP of the sample as F10 runs it.
void BM_VerifyReleaseZip(benchmark::State& state) {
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
}  // namespace
BENCHMARK(BM_VerifyReleaseZip)->Unit(benchmark::kMillisecond);
