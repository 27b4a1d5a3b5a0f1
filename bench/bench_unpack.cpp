// Unpacking a whole release: the 20 entries of the packed release file into a new folder,
// as a new installation does, with the progress bar drawn into video memory; and `cp -r`
// of the same 20 files in the same iteration, the two in turns, so that the ratio of the
// two says how close the unpacking is to plain copying. cp -r is started without a shell,
// and its start alone (cp -r of an empty folder) is timed too: the unpacking runs inside a
// program already started, so ratio_net sets it against cp's copying without its start.
// The counters are medians of their per-iteration values. The release is the sample
// (Arg 1), or the sample with each file repeated (Arg 18: 36 MB).
#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "container/dos_handle.h"
#include "container/entry_extraction.h"
#include "container/release_container.h"
#include "driver/run_state.h"
#include "platform/dos.h"

namespace {
// The sample with every file's content repeated `repeats` times, into folder.
void MakeRepeatedSample(const std::string& folder, int repeats) {
    bench::MakeSample(folder);
    if (repeats == 1) return;
    std::string cat;
    for (int i = 0; i < repeats; i++) cat += " \"$f\"";
    bench::Run("cd " + bench::Quoted(folder) + " && for f in *; do cat" + cat +
               " > \"$f.x\" && mv \"$f.x\" \"$f\"; done");
}

// Seconds of the 20 entries unpacked into the current folder; false in whole when they
// did not all come out.
double UnpackSeconds(int32_t fileSize, bool& whole) {
    bench::Clock::time_point start = bench::Clock::now();
    StartProgress(fileSize);
    for (int k = 1; k <= kEntryCount; k++) ExtractEntry(k);
    PlaceInstallationMark();
    double seconds = bench::SecondsSince(start);
    whole = whole && RemainingBytes == 0;
    return seconds;
}

// Each iteration unpacks into a folder that did not exist (the path of a new installation,
// every file created) and copies the sample with `cp -r` into another; the time measured
// is the unpacking's, cp's goes into the counters.
void BM_UnpackRelease(benchmark::State& state) {
    bench::Drive drive;
    MakeRepeatedSample(drive / "SAMPLE", static_cast<int>(state.range(0)));
    bench::PackRelease(drive / "SAMPLE", drive / "ZU-154.EXE");
    bench::fs::create_directory(drive / "EMPTY");
    bench::FlushToDisk(drive / "ZU-154.EXE");
    int32_t fileSize = static_cast<int32_t>(bench::fs::file_size(drive / "ZU-154.EXE"));

    ReleaseHandle = HandleOpen(MakeText("C:\\ZU-154.EXE"));
    if (ReleaseHandle < 0) {
        state.SkipWithError("the release file does not open");
        return;
    }
    LoadReleaseDirectory(fileSize);
    int64_t entryBytes = 0;
    for (int k = 1; k <= kEntryCount; k++) entryBytes += EntrySize(k);

    const std::vector<std::string> copy = {"cp", "-r", drive / "SAMPLE", drive / "COPY"};
    const std::vector<std::string> copyNothing = {"cp", "-r", drive / "EMPTY", drive / "NOTHING"};
    bench::Samples unpackMs, copyMs, startMs, ratio, netRatio;
    bool whole = true, copied = true;
    int turn = 0;
    for (auto _ : state) {
        // A name of its own each time: the DOS world is not told when the last one goes.
        std::string folder = "C:\\QV" + std::to_string(turn);
        DosMakeDirectory(folder.c_str());
        DosWorldSetCurrent(folder.c_str());
        bench::TimedPair seconds = bench::TimedInTurn(
            turn++, [&] { return UnpackSeconds(fileSize, whole); }, [&] { return bench::TimedRun(copy); });
        double startSeconds = bench::TimedRun(copyNothing);
        copied = copied && seconds.second >= 0 && startSeconds >= 0;
        state.SetIterationTime(seconds.first);
        unpackMs.Add(seconds.first * 1e3);
        copyMs.Add(seconds.second * 1e3);
        startMs.Add(startSeconds * 1e3);
        ratio.Add(seconds.first / seconds.second);
        netRatio.Add(seconds.first / (seconds.second - startSeconds));
        for (const char* made : {"COPY", "NOTHING"}) bench::fs::remove_all(drive / made);
        bench::fs::remove_all(drive / folder.substr(3));
    }
    if (!whole) state.SkipWithError("the entries did not all unpack");
    if (!copied) state.SkipWithError("cp -r failed");
    HandleClose(ReleaseHandle);
    ReleaseHandle = -1;

    state.SetBytesProcessed(state.iterations() * entryBytes);
    state.counters["entry_bytes"] = static_cast<double>(entryBytes);
    state.counters["unpack_ms"] = unpackMs.Median();
    state.counters["cp_r_ms"] = copyMs.Median();
    state.counters["cp_start_ms"] = startMs.Median();
    state.counters["ratio"] = ratio.Median();
    state.counters["ratio_net"] = netRatio.Median();
}
}  // namespace
// Manual time: the unpacking alone; most of its cost is the host file system creating and
// writing the files.
BENCHMARK(BM_UnpackRelease)
    ->Arg(1)
    ->Arg(18)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinWarmUpTime(0.3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
