// The integrity checksum run: the four CRC accumulators over a 1,048,000-byte file, and
// the whole test of a stamped release ZIP of the sample as F10 runs it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

#include "bench_world.h"
#include "container/dos_handle.h"
#include "integrity/integrity_record.h"

static void BM_ComputeChecksums(benchmark::State& state) {
    const int32_t size = 1048000;
    bench::Drive drive;
    std::vector<char> bytes(size);
    uint32_t x = 12345;
    for (char& b : bytes) b = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    std::ofstream(drive / "BIG.ZIP", std::ios::binary).write(bytes.data(), size);

    int16_t handle = HandleOpen(MakeText("C:\\BIG.ZIP"));
    if (handle < 0) {
        state.SkipWithError("the file does not open");
        return;
    }
    for (auto _ : state) {
        Checksums sums = ComputeChecksums(handle, size);
        benchmark::DoNotOptimize(sums);
        if (!sums.complete) {
            state.SkipWithError("the run did not cover the file");
            break;
        }
    }
    HandleClose(handle);
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ComputeChecksums)->Unit(benchmark::kMillisecond);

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
