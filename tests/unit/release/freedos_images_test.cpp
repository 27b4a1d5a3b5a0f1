// tools/freedos-images.sh: the boot diskette starting the installer from C:, the hard disk
// holding the packed DOS release and its stamped ZIP, the licence and the sources text
// beside them; and the two booted in QEMU reach the attract screen, cell for cell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fat_image.h"
#include "platform/host/pc_cp437.h"
#include "support/scenario.h"

using zu::ReadFile;
using zu::RunShell;
using zu::TempDir;

namespace {

const char kBootDiskette[] = ZU_SOURCE_DIR "/tools/freedos/freedos-boot-1440k.img";

std::string BuildDir() {
    std::string tool = ZU_RELEASE_TOOL_PATH;
    return tool.substr(0, tool.rfind('/'));
}

// The images written once, for every test here, into a folder removed at the end.
const TempDir& Images() {
    static TempDir images;
    static bool written = [] {
        std::string output;
        int status =
            RunShell("ZU_BUILD_DIR='" + BuildDir() + "' bash " ZU_SOURCE_DIR "/tools/freedos-images.sh '" +
                         images.path() + "' 2>&1",
                     &output);
        EXPECT_EQ(status, 0) << output;
        return status == 0;
    }();
    (void)written;
    return images;
}

TEST(FreedosImagesTest, TheDisketteStartsTheInstallerFromTheHardDisk) {
    EXPECT_EQ(zu::ListDir(Images().path()), (std::vector<std::string>{"COPYING.GPL-2", "FREEDOS-SOURCES.TXT",
                                                                      "zu154-disk.img", "zu154-floppy.img"}));
    std::string floppy = Images() / "zu154-floppy.img";
    std::string autoexec;
    ASSERT_EQ(0, RunShell("mtype -i '" + floppy + "' ::/AUTOEXEC.BAT", &autoexec));
    EXPECT_EQ(autoexec, "@ECHO OFF\r\nC:\r\nCD \\INSTALL\r\nZU-154\r\n");
    EXPECT_EQ(ReadFile(floppy).substr(0, 512), ReadFile(kBootDiskette).substr(0, 512));

    TempDir out;
    std::string error;
    ASSERT_TRUE(ExtractImage((Images() / "zu154-disk.img").c_str(), (out / "c").c_str(), &error)) << error;
    EXPECT_EQ(zu::ListDir(out / "c"), std::vector<std::string>{"INSTALL"});
    EXPECT_EQ(zu::ListDir(out / "c/INSTALL"), (std::vector<std::string>{"ZU-154.EXE", "ZU-154.ZIP"}));
    EXPECT_EQ(ReadFile(out / "c/INSTALL/ZU-154.EXE"), ReadFile(zu::PackedDosRelease()));
    std::string verdict;
    EXPECT_EQ(0,
              RunShell(std::string(ZU_RELEASE_TOOL_PATH) + " verify '" + (out / "c/INSTALL/ZU-154.ZIP") + "'",
                       &verdict))
        << verdict;
    std::vector<std::string> entries = zu::EntryNames();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(zu::ArchiveMembers(out / "c/INSTALL/ZU-154.ZIP"), entries);

    EXPECT_EQ(ReadFile(Images() / "COPYING.GPL-2"), ReadFile(ZU_SOURCE_DIR "/tools/freedos/COPYING.GPL-2"));
    std::string sources = ReadFile(Images() / "FREEDOS-SOURCES.TXT");
    for (const char* place : {"github.com/FDOS/kernel", "github.com/FDOS/freecom", "COPYING.GPL-2"})
        EXPECT_NE(sources.find(place), std::string::npos) << place;
}

double Seconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The 80 x 25 text screen of the booted machine, read through QEMU's monitor on its
// standard input, against the golden attract screen: every glyph and every attribute.
TEST(FreedosImagesTest, TheImagesBootInQemuToTheAttractScreen) {
    TempDir work;
    std::string screenFile = work / "screen.bin";
    std::string floppy = "file=" + (Images() / "zu154-floppy.img") + ",format=raw,if=floppy";
    std::string disk = "file=" + (work / "disk.img") + ",format=raw";
    // A copy, as a boot may write to the disk.
    ASSERT_EQ(0, RunShell("cp '" + (Images() / "zu154-disk.img") + "' '" + (work / "disk.img") + "'"));
    int monitor[2];
    ASSERT_EQ(0, pipe(monitor));
    pid_t qemu = fork();
    ASSERT_GE(qemu, 0);
    if (qemu == 0) {
        dup2(monitor[0], 0);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        // The Debian command is a script that execs the emulator, which keeps this pid.
        execlp("qemu-system-i386", "qemu-system-i386", "-display", "none", "-m", "4", "-drive",
               floppy.c_str(), "-drive", disk.c_str(), "-boot", "a", "-monitor", "stdio", "-nic", "none",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(monitor[0]);
    zu::Screen golden = zu::Screen::Load(ZU_SOURCE_DIR "/tests/scenarios/golden/attract_colour.screen");
    std::string shown;
    bool same = false;
    // Under load SeaBIOS may wait out its 32 s disk timeout once.
    for (double start = Seconds(); !same && Seconds() - start < 60;) {
        usleep(200000);
        std::string command = "pmemsave 0xb8000 4000 \"" + screenFile + "\"\n";
        if (write(monitor[1], command.data(), command.size()) != static_cast<ssize_t>(command.size())) break;
        usleep(100000);
        std::string cells = ReadFile(screenFile);
        if (cells.size() != 4000) continue;
        same = true;
        shown.clear();
        for (int i = 0; i < 2000; i++) {
            const char* glyph = Cp437Glyph(static_cast<uint8_t>(cells[2 * i]));
            shown += glyph;
            if (i % 80 == 79) shown += '\n';
            if (glyph != golden.glyphs[i] || static_cast<uint8_t>(cells[2 * i + 1]) != golden.attributes[i])
                same = false;
        }
    }
    kill(qemu, SIGKILL);
    waitpid(qemu, nullptr, 0);
    close(monitor[1]);
    EXPECT_TRUE(same) << "the screen last read:\n" << shown;
}

}  // namespace
