// Whole runs that meet symbolic links leading out of drive C: the files outside stay as
// they were, byte for byte and mode for mode, whatever the run makes of the refusal.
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

}  // namespace
}  // namespace zu
