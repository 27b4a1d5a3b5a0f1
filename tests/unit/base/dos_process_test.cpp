// The program path, the command tail, the environment block, running another program
// and ending.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/host/headless_backend.h"
#include "support/param_names.h"
#include "unit/base/dos_world_fixture.h"

namespace zu {
namespace {

using DosProcess = DosWorldTest;

// Walks the block by string length: each entry ends in a zero byte, and the walk stops where the
// next entry would be empty. A block of "A=1", "B=2" and an empty string gives two strings.
std::vector<std::string> EnvironmentStrings() {
    std::vector<std::string> strings;
    for (const char* entry = DosEnvironment(); *entry != 0; entry += strlen(entry) + 1)
        strings.push_back(entry);
    return strings;
}

TEST_F(DosProcess, TheProgramPathIsTheProgramFileSeenThroughTheDriveMap) {
    MakeDirs(c / "Install");
    MakeFile("Install/zu-154.exe");
    DosWorldSetProgramFile((c / "Install/zu-154.exe").c_str());
    EXPECT_STREQ("C:\\INSTALL\\ZU-154.EXE", DosProgramPath());

    // A link to it (as /proc/self/exe is) names the file itself.
    ASSERT_EQ(0, symlink((c / "Install/zu-154.exe").c_str(), (d / "link").c_str()));
    // The link lies on D: but its target on C:, so the expected C: path shows that links are
    // followed before a drive is looked up.
    DosWorldSetProgramFile((d / "link").c_str());
    EXPECT_STREQ("C:\\INSTALL\\ZU-154.EXE", DosProgramPath());

    // The program file stays as set above; only the map changes, and the path follows it, becoming
    // an empty string rather than null.
    DosWorldInit(("D=" + d.path()).c_str());
    EXPECT_STREQ("", DosProgramPath());  // no drive maps it
}

// The tail is a count byte, the characters, then a 13 that the count leaves out. In the last case
// 100 + 1 + 25 = 126 characters fit, so with the count and the 13 it fills 128 bytes, and the
// second word loses 15 of its 40 characters.
TEST_F(DosProcess, TheCommandTailJoinsTheWordsWithBlanks) {
    struct Case {
        std::vector<std::string> words;
        std::string characters;
    } cases[] = {
        {{}, ""},
        {{"/?"}, "/?"},
        {{"one", "two", "three"}, "one two three"},
        {{std::string(100, 'a'), std::string(40, 'b')}, std::string(100, 'a') + " " + std::string(25, 'b')},
    };
    for (const Case& k : cases) {
        std::vector<char*> argv;
        // The pointers lead into k.words, which outlives the call. The list holds just the words,
        // with no program name in front.
        for (const std::string& w : k.words) argv.push_back(const_cast<char*>(w.c_str()));
        DosWorldSetCommandLine(static_cast<int>(argv.size()), argv.data());
        const uint8_t* tail = DosCommandTail();
        std::string characters(reinterpret_cast<const char*>(tail + 1), tail[0]);
        EXPECT_EQ(k.characters, characters);
        EXPECT_EQ(13, tail[1 + tail[0]]);
    }
}

TEST_F(DosProcess, TheEnvironmentBlockHoldsTheHostEnvironment) {
    setenv("ZU_DOS_TEST", "Some Value", 1);
    DosWorldInit(("C=" + c.path()).c_str());
    // Unset before the block is read, so the entry can only come from what DosWorldInit took in.
    unsetenv("ZU_DOS_TEST");
    std::vector<std::string> strings = EnvironmentStrings();
    EXPECT_NE(strings.end(), std::find(strings.begin(), strings.end(), "ZU_DOS_TEST=Some Value"));
    EXPECT_NE(strings.end(),
              std::find(strings.begin(), strings.end(), "PATH=" + std::string(getenv("PATH"))));
}

int execHookCalls = 0;
void CountExecHook() { execHookCalls++; }

// Builds a tail in the caller's buffer, which needs two bytes more than the characters: a 128-byte
// buffer takes up to 126. Returns the buffer so that the call can stand as an argument.
uint8_t* TailOf(const std::string& characters, uint8_t* tail) {
    tail[0] = static_cast<uint8_t>(characters.size());
    memcpy(tail + 1, characters.data(), characters.size());
    tail[1 + characters.size()] = 13;
    return tail;
}

TEST_F(DosProcess, ExecRunsTheProgramWithItsArgumentsInTheCurrentDirectory) {
    MakeDirs(c / "Bin");
    MakeDirs(c / "Work/Here");
    MakeFile("Bin/record.sh",
             "#!/bin/sh\n{ pwd -P; echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done;"
             " echo \"$ZU_EXEC_TEST\"; } > \"$ZU_EXEC_OUT\"\n");
    chmod((c / "Bin/record.sh").c_str(), 0755);
    // The variables must be set before DosWorldInit and are gone again before DosExec. The script
    // can then write its output file only if the program gets the environment held since the init.
    setenv("ZU_EXEC_OUT", (c / "out.txt").c_str(), 1);
    setenv("ZU_EXEC_TEST", "passed on", 1);
    DosWorldInit(("C=" + c.path() + ";D=" + d.path()).c_str());
    unsetenv("ZU_EXEC_OUT");
    unsetenv("ZU_EXEC_TEST");
    ASSERT_FALSE(DosChangeDirectory("C:\\WORK\\HERE").failed);
    // Gives D: a directory without selecting it, so the program must still start in C:'s
    // directory.
    ASSERT_FALSE(DosChangeDirectory("D:\\").failed);

    execHookCalls = 0;
    HeadlessExecObserver = CountExecHook;
    uint8_t tail[128];
    // The leading blank and the doubled ones separate words but make no empty arguments, hence a
    // count of 3.
    DosResult r = DosExec("c:\\bin\\RECORD.SH", TailOf(" /C  EXPORT  two", tail));
    // The observer is global, so it is cleared before any check.
    HeadlessExecObserver = nullptr;
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(1, execHookCalls);
    // The script's pwd -P prints a path free of links, so the expected folder is resolved the same
    // way.
    char real[4096];
    ASSERT_NE(nullptr, realpath((c / "Work/Here").c_str(), real));
    EXPECT_EQ(std::string(real) + "\n3\n[/C]\n[EXPORT]\n[two]\npassed on\n", ReadFile(c / "out.txt"));
}

// What DosExec answers for a program it cannot start, and for one that started and ended
// with an error code of its own.
struct ExecOutcomeCase {
    const char* name;
    std::function<void(const TempDir& c)> prepare;  // on drive C:
    const char* program;
    bool failed;
    // Compared only when failed is true; the 0 in the last case is never looked at.
    uint16_t error;  // when it failed
};
void PrintTo(const ExecOutcomeCase& c, std::ostream* os) { *os << c.name; }

class ExecOutcomeTest : public DosWorldTest, public ::testing::WithParamInterface<ExecOutcomeCase> {};

TEST_P(ExecOutcomeTest, IsWhatDosAnswers) {
    const ExecOutcomeCase& p = GetParam();
    p.prepare(c);
    uint8_t tail[128];
    DosResult r = DosExec(p.program, TailOf("", tail));
    EXPECT_EQ(p.failed, r.failed);
    if (p.failed) EXPECT_EQ(p.error, r.value);
}

void MakeProgram(const TempDir& c, const std::string& below, const std::string& content) {
    WriteFile(c / below, content);
    // The execute permission is what sets these files apart from the NotExecutable case, which
    // calls WriteFile alone.
    chmod((c / below).c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(
    Exec, ExecOutcomeTest,
    ::testing::Values(
        ExecOutcomeCase{"MissingProgram", [](const TempDir&) {}, "C:\\NONE.EXE", true, kDosFileNotFound},
        ExecOutcomeCase{"MissingDirectory", [](const TempDir&) {}, "C:\\NODIR\\NONE.EXE", true,
                        kDosPathNotFound},
        ExecOutcomeCase{"NotExecutable",
                        [](const TempDir& c) { WriteFile(c / "PLAIN.TXT", "not a program"); },
                        "C:\\PLAIN.TXT", true, kDosAccessDenied},
        // An executable file in no format the host knows is denied, not run.
        ExecOutcomeCase{
            "NoKnownFormat",
            [](const TempDir& c) { MakeProgram(c, "NOFORMAT.EXE", "\x01\x02\x03 no program format"); },
            "C:\\NOFORMAT.EXE", true, kDosAccessDenied},
        // From a current directory that has gone the program is not found.
        ExecOutcomeCase{"CurrentDirectoryGone",
                        [](const TempDir& c) {
                            MakeDirs(c / "Gone");
                            MakeProgram(c, "RUN.SH", "#!/bin/sh\n");
                            // The directory has to exist while it is made current, so it is
                            // removed only afterwards. RUN.SH lies in the root and stays there.
                            ASSERT_FALSE(DosChangeDirectory("C:\\GONE").failed);
                            ASSERT_EQ(0, rmdir((c / "Gone").c_str()));
                        },
                        "C:\\RUN.SH", true, kDosFileNotFound},
        // A program that ends with an error code still ran.
        ExecOutcomeCase{"EndsWithAnErrorCode",
                        [](const TempDir& c) { MakeProgram(c, "FAIL.SH", "#!/bin/sh\nexit 2\n"); },
                        "C:\\FAIL.SH", false, 0}),
    PrintedName());

// EXPECT_EXIT runs the block in a child process and matches what it wrote to stderr. Full
// buffering holds the 13 characters in the 64-byte buffer, so they appear only if the exit flushes
// them. The buffer is static because stdio still uses it at that point.
TEST_F(DosProcess, ExitEndsWithTheCodeAfterFlushingOutput) {
    EXPECT_EXIT(
        {
            static char buffer[64];
            setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
            fputs("buffered line", stderr);
            DosExit(200);
        },
        ::testing::ExitedWithCode(200), "buffered line");
}

}  // namespace
}  // namespace zu
