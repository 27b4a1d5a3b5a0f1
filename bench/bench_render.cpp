// What the terminal is sent for the progress bar: the bytes of one step of the bar
// (one more cell in inverse video) on the installation screen, of a step that changes
// nothing, of a full redraw of that screen, and of the first screen and a change to
// another screen. The byte counts are the counters; tools/measure.sh counts the bytes of
// a whole installation in a terminal.
#include <benchmark/benchmark.h>

#include <string.h>

#include "bench_world.h"
#include "container/entry_extraction.h"
#include "driver/run_state.h"
#include "platform/host/pc_machine.h"
#include "platform/host/pc_render.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"
#include "screens/attract_banner.h"
#include "screens/config_export.h"

namespace {

int64_t sentBytes;
void CountingSink(const char*, int count) { sentBytes += count; }

ScreenImage MachineImage() {
    ScreenImage image;
    image.cells = PcMachineActiveVideo();
    PcGetCursorPosition(&image.cursorRow, &image.cursorColumn);
    image.cursorShown = PcMachineCursorShown();
    return image;
}

// Brings the terminal up to date with the PC's screen: the bytes that took.
int64_t SendScreen(RenderShadow* shadow, RenderOutput* output) {
    sentBytes = 0;
    RenderUpdate(shadow, MachineImage(), output);
    RenderFlush(output);
    return sentBytes;
}

// The installation screen of a new installation, before the first chunk is unpacked.
struct InstallScreen {
    bench::Drive drive;
    uint8_t before[kRenderRows * kRenderColumns * 2];
    RenderShadow shadow;
    RenderOutput output;

    InstallScreen() {
        InstallMode = '0';
        ShowInstallScreen();
        memcpy(before, PcMachineActiveVideo(), sizeof before);
        RenderShadowInit(&shadow, false);
        RenderOutputInit(&output, CountingSink);
        Send();
    }
    int64_t Send() { return SendScreen(&shadow, &output); }
    // Video memory back as it was before the bar, and the terminal with it.
    void Reset() {
        for (int i = 0; i < static_cast<int>(sizeof before); i++)
            PcPokeVideo(PcMachineActiveSegment(), static_cast<uint16_t>(i), before[i]);
        Send();
    }
};

// One iteration fills the bar cell by cell, sending the terminal each step.
void BM_ProgressBarStep(benchmark::State& state) {
    InstallScreen screen;
    int64_t stepBytes = 0, steps = 0;
    for (auto _ : state) {
        for (int cells = 1; cells <= kProgressCells; cells++) {
            RestyleCells(static_cast<uint8_t>(cells), kProgressRow, kProgressColumn, StyleInverse);
            stepBytes += screen.Send();
            steps++;
        }
        state.PauseTiming();
        screen.Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(steps);
    state.counters["bytes_per_step"] = static_cast<double>(stepBytes) / static_cast<double>(steps);
}
BENCHMARK(BM_ProgressBarStep);

// A chunk that does not reach the next cell restyles the same cells again.
void BM_ProgressBarUnchangedStep(benchmark::State& state) {
    InstallScreen screen;
    RestyleCells(kProgressCells / 2, kProgressRow, kProgressColumn, StyleInverse);
    screen.Send();
    int64_t bytes = 0;
    for (auto _ : state) {
        RestyleCells(kProgressCells / 2, kProgressRow, kProgressColumn, StyleInverse);
        bytes += screen.Send();
    }
    state.counters["bytes_per_step"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProgressBarUnchangedStep);

// The terminal's content lost (resize, outside program): every cell sent again.
void BM_FullRedraw(benchmark::State& state) {
    InstallScreen screen;
    RestyleCells(kProgressCells / 2, kProgressRow, kProgressColumn, StyleInverse);
    int64_t bytes = 0;
    for (auto _ : state) {
        RenderInvalidate(&screen.shadow);
        bytes += screen.Send();
    }
    state.SetBytesProcessed(bytes);
    state.counters["bytes_per_redraw"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullRedraw);

// The attract screen as the first screen on a cleared terminal, then the installation
// screen over it: nearly every cell changes both times, as at most screens of a run.
void BM_FirstScreenAndScreenChange(benchmark::State& state) {
    bench::Drive drive;
    InstallMode = '0';
    RenderShadow shadow;
    RenderOutput output;
    RenderOutputInit(&output, CountingSink);
    int64_t firstBytes = 0, changeBytes = 0;
    for (auto _ : state) {
        RenderShadowInit(&shadow, false);
        DrawAttractFiller();
        ShowBanner();
        firstBytes += SendScreen(&shadow, &output);
        ShowInstallScreen();
        changeBytes += SendScreen(&shadow, &output);
    }
    double iterations = static_cast<double>(state.iterations());
    state.counters["bytes_first_screen"] = static_cast<double>(firstBytes) / iterations;
    state.counters["bytes_screen_change"] = static_cast<double>(changeBytes) / iterations;
}
}  // namespace
BENCHMARK(BM_FirstScreenAndScreenChange);
