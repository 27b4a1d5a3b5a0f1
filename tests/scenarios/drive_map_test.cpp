// The real program and its drive map: a DOS_DRIVES that is set must be valid, and the
// program's own file must lie in a mapped drive. A refusal is one line on standard error
// naming DOS_DRIVES, exit code 2, and nothing on standard output (no screen drawn).
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "support/scenario.h"

namespace zu {
namespace {

const int kExitBadDriveMap = 2;
const int kExitInputEnded = 3;

struct ProgramRun {
    int exitCode;
    std::string errors;
    std::string output;
};

std::string RealPath(const std::string& path) {
    char real[PATH_MAX];
    return realpath(path.c_str(), real) != nullptr ? real : path;
}

// Runs the program with this DOS_DRIVES (unset when null) from the folder cwd, its input
// ended from the start and its output a file.
ProgramRun RunProgram(const std::string& program, const char* driveMap, const std::string& cwd) {
    TempDir capture;
    std::string map = driveMap != nullptr ? "DOS_DRIVES='" + std::string(driveMap) + "'" : "-u DOS_DRIVES";
    ProgramRun run;
    run.exitCode = RunShell(
        "cd '" + cwd + "' && env " + map + " '" + program + "' </dev/null 2>&1 >'" + capture / "stdout" + "'",
        &run.errors);
    run.output = ReadFile(capture / "stdout");
    return run;
}

// {dir} stands for an existing folder, {file} for a regular file.
struct FaultyMap {
    const char* name;
    const char* map;
    const char* line;  // the line on standard error, without its line end
};

const FaultyMap kFaultyMaps[] = {
    {"ColonForEquals", "C:{dir}", "DOS_DRIVES entry \"C:{dir}\": not LETTER=FOLDER"},
    {"DigitForLetter", "1={dir}", "DOS_DRIVES entry \"1={dir}\": the drive is not a letter A to Z"},
    {"NoFolder", "C=", "DOS_DRIVES entry \"C=\": not LETTER=FOLDER"},
    {"MissingFolder", "C={dir}/missing", "DOS_DRIVES entry \"C={dir}/missing\": no such folder"},
    {"FileForFolder", "C={file}", "DOS_DRIVES entry \"C={file}\": not a folder"},
    {"BelowAFile", "C={file}/sub", "DOS_DRIVES entry \"C={file}/sub\": not a folder that can be reached"},
    {"BlankBefore", " C={dir}", "DOS_DRIVES entry \" C={dir}\": a blank at its start or end"},
    {"BlankAfter", "C={dir} ", "DOS_DRIVES entry \"C={dir} \": a blank at its start or end"},
    {"BlankAfterSemicolon", "C={dir}; D={dir}", "DOS_DRIVES entry \" D={dir}\": a blank at its start or end"},
    {"RepeatedLetter", "C={dir};c={dir}", "DOS_DRIVES entry \"c={dir}\": a second entry for this drive"},
    {"EmptyBetween", "C={dir};;D={dir}", "DOS_DRIVES entry \"\": empty (\";\" twice or first)"},
    {"EmptyFirst", ";C={dir}", "DOS_DRIVES entry \"\": empty (\";\" twice or first)"},
    {"TwoAtTheEnd", "C={dir};;", "DOS_DRIVES entry \"\": empty (\";\" twice or first)"},
};

void PrintTo(const FaultyMap& faulty, std::ostream* os) { *os << faulty.name; }

std::string Filled(std::string text, const std::string& dir, const std::string& file) {
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{dir}", dir}, {"{file}", file}})
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    return text;
}

class RefusedDriveMap : public ::testing::TestWithParam<FaultyMap> {};

TEST_P(RefusedDriveMap, IsOneLineNamingTheEntryAndExitCode2BeforeAnyScreen) {
    TempDir dir;
    WriteFile(dir / "file", "not a folder");
    const FaultyMap& faulty = GetParam();
    std::string map = Filled(faulty.map, dir.path(), dir / "file");
    ProgramRun run = RunProgram(ZU_STUB_PATH, map.c_str(), dir.path());
    EXPECT_EQ(kExitBadDriveMap, run.exitCode) << map;
    EXPECT_EQ(Filled(faulty.line, dir.path(), dir / "file") + "\n", run.errors) << map;
    EXPECT_EQ("", run.output) << map;
}

INSTANTIATE_TEST_SUITE_P(Maps, RefusedDriveMap, ::testing::ValuesIn(kFaultyMaps),
                         [](const ::testing::TestParamInfo<FaultyMap>& info) { return info.param.name; });

// The release file in C:\INSTALL of a drive, runnable.
class ProgramInADrive : public ::testing::Test {
protected:
    TempDir drive;
    TempDir other;
    std::string program = drive / "INSTALL/ZU-154.EXE";

    void SetUp() override {
        MakeDirs(drive / "INSTALL");
        CopyFile(PackedRelease(), program);
        chmod(program.c_str(), 0755);
    }
};

// Accepted forms start the installer, which then waits for a key on the attract screen and
// meets the end of its input.
TEST_F(ProgramInADrive, AValidMapStartsTheInstaller) {
    for (const std::string& map : {"c=" + drive.path() + ";", "D=" + other.path() + ";C=" + drive.path(),
                                   "C=" + drive.path() + "/INSTALL/..", std::string()}) {
        ProgramRun run = RunProgram(program, map.c_str(), drive / "INSTALL");
        EXPECT_EQ(kExitInputEnded, run.exitCode) << map << "\n" << run.errors;
        EXPECT_EQ(std::string::npos, run.errors.find("DOS_DRIVES")) << map << "\n" << run.errors;
    }
    ProgramRun unset = RunProgram(program, nullptr, drive / "INSTALL");
    EXPECT_EQ(kExitInputEnded, unset.exitCode) << unset.errors;
}

TEST_F(ProgramInADrive, ItsFileOutsideEveryDriveIsRefusedNamingDosDrives) {
    MakeDirs(other / "CD");
    ProgramRun run = RunProgram(program, ("C=" + other.path() + ";D=" + other / "CD").c_str(), other.path());
    EXPECT_EQ(kExitBadDriveMap, run.exitCode) << run.errors;
    EXPECT_EQ("DOS_DRIVES maps no drive that holds the program's own file " + RealPath(program) + "\n",
              run.errors);
    EXPECT_EQ("", run.output);
}

}  // namespace
}  // namespace zu
