// A directory search over a large folder: find-first and find-next through 20,000 matching
// files, as an upgrade's clean-up walks the old version's files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "bench_world.h"
#include "platform/dos.h"

namespace {
// Creates the empty files once, outside the timed loop, so each iteration times only the walk over
// them.
void BM_FindThroughMatchingFiles(benchmark::State& state) {
    bench::Drive drive;
    bench::fs::create_directory(drive / "OLD");
    const int files = static_cast<int>(state.range(0));
    for (int i = 0; i < files; i++) {
        char name[16];
        // Seven digits keep the name in 8.3 form: i = 42 gives F0000042.153.
        snprintf(name, sizeof name, "F%07d.153", i);
        int fd = open((drive / "OLD/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            state.SkipWithError("cannot make the files");
            return;
        }
        // Closed at once, or 20,000 open descriptors could pass the process limit.
        close(fd);
    }
    int found = 0;
    for (auto _ : state) {
        DosFindData dta;
        found = 0;
        // Any failed result ends the walk, an error as much as the end of the matches; the count
        // check after the loop tells them apart.
        for (DosResult r = DosFindFirst("C:\\OLD\\*.153", kAttrArchive, &dta); !r.failed;
             r = DosFindNext(&dta))
            found++;
    }
    if (found != files) state.SkipWithError("the search did not find every file");
    state.SetItemsProcessed(state.iterations() * files);
}
}  // namespace
// Similar items per second at both sizes mean the cost grows linearly with the folder.
BENCHMARK(BM_FindThroughMatchingFiles)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
