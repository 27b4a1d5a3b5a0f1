// Whole runs that meet symbolic links and hard links leading out of drive C: the files
// outside stay as they were, byte for byte and mode for mode, whatever the run makes of the
// refusal; and FIFOs where the upgrade's outside programs would wait on them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/scenario.h"

namespace zu {
namespace {

// A file outside every drive: its content and mode.
struct OutsideFile {
    std::string path;
    std::string content;
    mode_t mode;
};

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class DriveConfinementRun : public ::testing::Test {
protected:
    Scenario scenario;
    TempDir outside;
    std::vector<OutsideFile> files;

    // A file outside, and a link to it in its place below drive C:.
    void LinkOutside(const std::string& below, mode_t mode) {
        std::string name = below;
        for (char& ch : name)
            if (ch == '/') ch = '_';
        OutsideFile file = {outside / name, "outside file in the place of " + below, mode};
        WriteFile(file.path, file.content);
        chmod(file.path.c_str(), mode);
        ASSERT_EQ(0, symlink(file.path.c_str(), scenario.Host(below).c_str())) << below;
        files.push_back(file);
    }

    void ExpectOutsideUnchanged() {
        for (const OutsideFile& file : files) {
            EXPECT_EQ(ReadFile(file.path), file.content) << file.path;
            EXPECT_EQ(ModeOf(file.path), file.mode) << file.path;
        }
    }
};

TEST_F(DriveConfinementRun, AnInstallationIntoAFolderOfLinksLeavesTheirTargetsAlone) {
    MakeDirs(scenario.Host("QV"));
    for (const char* name : {"QV/QV.EXE", "QV/TE$T.$$$", "QV/QVARLIN.INS", "INSTALL/QVARLIN.INS"})
        LinkOutside(name, 0644);
    SimRun run = scenario.Run();
    EXPECT_GE(run.exitCode, 0) << "the run ended\n" << run.errors;
    ExpectOutsideUnchanged();
}

TEST_F(DriveConfinementRun, AnUpgradesCleanUpLeavesAReadOnlyFileOutsideReadOnly) {
    MakeDirs(scenario.Host("QV"));
    WriteFile(scenario.Host("QV/QV.EXE"), "QV.EXE");
    WriteFile(scenario.Host("QV/QV02.152"), "QV02.152");
    LinkOutside("QV/QV02.153", 0444);
    SimRun run = scenario.Run();
    EXPECT_GE(run.exitCode, 0) << "the run ended\n" << run.errors;
    EXPECT_FALSE(FileExists(scenario.Host("QV/QV02.152"))) << "the clean-up ran";
    ExpectOutsideUnchanged();
}

// Hard links planted in the installation directory to files outside the drive, in the
// places of entries the run writes: a writable one is replaced by a file of its own (the
// name removed and made anew), a read-only one is refused as its mode cannot be changed
// without changing the file outside. Neither outside file changes, content or mode.
struct HardLinkCase {
    const char* name;
    const char* entry;  // in C:\QV
    mode_t mode;
    int exitCode;
};
void PrintTo(const HardLinkCase& c, std::ostream* os) { *os << c.name; }

class HardLinkRun : public DriveConfinementRun, public ::testing::WithParamInterface<HardLinkCase> {};

TEST_P(HardLinkRun, LeavesTheFileOutsideAsItWas) {
    const HardLinkCase& c = GetParam();
    MakeDirs(scenario.Host("QV"));
    OutsideFile file = {outside / "LINKED", "outside file linked in the place of an entry", c.mode};
    WriteFile(file.path, file.content);
    chmod(file.path.c_str(), c.mode);
    files.push_back(file);
    std::string place = scenario.Host(std::string("QV/") + c.entry);
    ASSERT_EQ(0, link(file.path.c_str(), place.c_str()));
    SimRun run = scenario.Run();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    ExpectOutsideUnchanged();
    if (c.exitCode == 0) EXPECT_TRUE(ReadFile(place) == ReadFile(SampleDir() + "/" + c.entry));
}

INSTANTIATE_TEST_SUITE_P(Cases, HardLinkRun,
                         ::testing::Values(HardLinkCase{"WritableInTheProgramsPlace", "QV.EXE", 0644, 0},
                                           HardLinkCase{"WritableInADataFilesPlace", "QV01.154", 0644, 0},
                                           HardLinkCase{"ReadOnlyInADataFilesPlace", "QV01.154", 0444, 200}),
                         [](const ::testing::TestParamInfo<HardLinkCase>& info) {
                             return std::string(info.param.name);
                         });

// A FIFO where the upgrade's export would write QVARLIN.AUT, or where its backup would read
// the earlier OLD-CFG.ZIP: the program that would wait on it for good is not run, and the
// upgrade goes on. The FIFO stays as it was.
class HeldNameRun : public ::testing::TestWithParam<const char*> {};

TEST_P(HeldNameRun, TheOutsideProgramIsNotRunAndTheUpgradeCompletes) {
    Scenario scenario;
    MakeDirs(scenario.Host("QV"));
    WriteFile(scenario.Host("QV/QV.EXE"), "old QV.EXE");
    std::string fifo = scenario.Host(std::string("QV/") + GetParam());
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    CopyFile(std::string(ZU_FIXTURES_DIR) + "/command-interpreter", scenario.Host("COMMAND.COM"));
    chmod(scenario.Host("COMMAND.COM").c_str(), 0755);
    scenario.options.environment = {"COMSPEC=C:\\COMMAND.COM",
                                    "ZU_COMMAND_LOG=" + scenario.Host("COMMAND.LOG")};
    // A run that waits on the FIFO is ended after a while, as the test's failure.
    WriteFile(scenario.Host("BOUNDED.SH"),
              std::string("#!/bin/sh\nexec timeout 30 '") + ZU_SIM_PATH + "' \"$@\"\n");
    chmod(scenario.Host("BOUNDED.SH").c_str(), 0755);
    scenario.options.harness = scenario.Host("BOUNDED.SH");
    SimRun run = scenario.Run();
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.Final().Row(21), "Upgrade to 1.54 is complete.  Type \"QV\" to run Q'Varlin.");
    struct stat st;
    ASSERT_EQ(0, lstat(fifo.c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    std::string log = FileExists(scenario.Host("COMMAND.LOG")) ? ReadFile(scenario.Host("COMMAND.LOG")) : "";
    EXPECT_EQ(log.find("PKZIP"), std::string::npos) << log;
    if (std::string(GetParam()) == "QVARLIN.AUT") EXPECT_EQ(log.find("EXPORT"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Names, HeldNameRun, ::testing::Values("QVARLIN.AUT", "OLD-CFG.ZIP"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.')) == "QVARLIN" ? std::string("Export")
                                                                                : std::string("Backup");
                         });

}  // namespace
}  // namespace zu
