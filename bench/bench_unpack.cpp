// Unpacking a whole release: the 20 entries of the packed release file into a new folder,
// as a new installation does, with the progress bar drawn into video memory; and `cp -r`
// of the same 20 files in the same run, so that the ratio of the two says how close the
// unpacking is to plain copying. The release is the sample (Arg 1), or the sample with
// each file repeated (Arg 18: 36 MB).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_world.h"
#include "container/dos_handle.h"
#include "container/entry_extraction.h"
#include "container/release_container.h"
#include "driver/run_state.h"
#include "platform/dos.h"

// The sample with every file's content repeated `repeats` times, into folder.
static void MakeRepeatedSample(const std::string& folder, int repeats) {
    bench::MakeSample(folder);
    if (repeats == 1) return;
    std::string cat;
    for (int i = 0; i < repeats; i++) cat += " \"$f\"";
    bench::Run("cd " + bench::Quoted(folder) + " && for f in *; do cat" + cat +
               " > \"$f.x\" && mv \"$f.x\" \"$f\"; done");
}

static double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds that `cp -r` of the sample into COPY takes.
static double CopySample(const bench::Drive& drive) {
    auto start = std::chrono::steady_clock::now();
    bench::Run("cp -r " + bench::Quoted(drive / "SAMPLE") + " " + bench::Quoted(drive / "COPY"));
    return SecondsSince(start);
}

// Each iteration unpacks into a folder that did not exist (the path of a new installation,
// every file created) and copies the sample with `cp -r` into another; the time measured
// is the unpacking's, the copy's goes into cp_r_ms and ratio.
static void BM_UnpackRelease(benchmark::State& state) {
    bench::Drive drive;
    MakeRepeatedSample(drive / "SAMPLE", static_cast<int>(state.range(0)));
    bench::PackRelease(drive / "SAMPLE", drive / "ZU-154.EXE");
    int32_t fileSize = static_cast<int32_t>(bench::fs::file_size(drive / "ZU-154.EXE"));

    ReleaseHandle = HandleOpen(MakeText("C:\\ZU-154.EXE"));
    if (ReleaseHandle < 0) {
        state.SkipWithError("the release file does not open");
        return;
    }
    LoadReleaseDirectory(fileSize);
    int64_t entryBytes = 0;
    for (int k = 1; k <= kEntryCount; k++) entryBytes += EntrySize(k);

    double unpackSeconds = 0, copySeconds = 0;
    bool whole = true;
    int folders = 0;
    for (auto _ : state) {
        // A name of its own each time: the DOS world is not told when the last one goes.
        std::string folder = "C:\\QV" + std::to_string(++folders);
        DosMakeDirectory(folder.c_str());
        DosWorldSetCurrent(folder.c_str());
        // Each goes first every other time, so that neither always follows the removals.
        if (folders % 2 == 0) copySeconds += CopySample(drive);
        auto start = std::chrono::steady_clock::now();
        StartProgress(fileSize);
        for (int k = 1; k <= kEntryCount; k++) ExtractEntry(k);
        double unpack = SecondsSince(start);
        state.SetIterationTime(unpack);
        unpackSeconds += unpack;
        whole = whole && RemainingBytes == 0;
        if (folders % 2 == 1) copySeconds += CopySample(drive);
        bench::fs::remove_all(drive / folder.substr(3));
        bench::fs::remove_all(drive / "COPY");
    }
    if (!whole) state.SkipWithError("the entries did not all unpack");
    HandleClose(ReleaseHandle);
    ReleaseHandle = -1;

    state.SetBytesProcessed(state.iterations() * entryBytes);
    state.counters["entry_bytes"] = static_cast<double>(entryBytes);
    state.counters["cp_r_ms"] = copySeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = unpackSeconds / copySeconds;
}
// Manual time: the unpacking alone; most of its cost is the host file system creating and
// writing the files.
BENCHMARK(BM_UnpackRelease)->Arg(1)->Arg(18)->Unit(benchmark::kMillisecond)->UseManualTime();
