// Unpacking the whole sample release: the 20 entries of the packed release file into a
// folder, as the installation step does, with the progress bar drawn into video memory.
#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "container/dos_handle.h"
#include "container/entry_extraction.h"
#include "container/release_container.h"
#include "driver/installer_main.h"

static void BM_UnpackSampleRelease(benchmark::State& state) {
    bench::Drive drive;
    bench::MakeSample(drive / "SAMPLE");
    bench::PackRelease(drive / "SAMPLE", drive / "ZU-154.EXE");
    bench::fs::create_directory(drive / "QV");
    int32_t fileSize = static_cast<int32_t>(bench::fs::file_size(drive / "ZU-154.EXE"));

    ReleaseHandle = HandleOpen(MakeText("C:\\ZU-154.EXE"));
    if (ReleaseHandle < 0) {
        state.SkipWithError("the release file does not open");
        return;
    }
    LoadReleaseDirectory(fileSize);
    DosWorldSetCurrent("C:\\QV");
    int64_t entryBytes = 0;
    for (int k = 1; k <= kEntryCount; k++) entryBytes += EntrySize(k);

    for (auto _ : state) {
        TotalBytes = fileSize;
        RemainingBytes = TotalBytes - EntryOffset(1);
        for (int k = 1; k <= kEntryCount; k++) ExtractEntry(k);
    }
    if (RemainingBytes != 0) state.SkipWithError("the entries did not all unpack");
    HandleClose(ReleaseHandle);
    ReleaseHandle = -1;

    state.SetBytesProcessed(state.iterations() * entryBytes);
    state.counters["entry_bytes"] = static_cast<double>(entryBytes);
    state.counters["release_bytes"] = fileSize;
}
// Real time: most of the cost is the host file system creating and writing the files.
BENCHMARK(BM_UnpackSampleRelease)->Unit(benchmark::kMillisecond)->UseRealTime();
