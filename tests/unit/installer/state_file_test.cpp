// The state file QVARLIN.INS and the clean-up of old files, on a temporary drive C:.
#include "driver/state_file.h"

#include <errno.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "driver/run_state.h"
#include "platform/host/dos_faults.h"
#include "platform/host/dos_world.h"
#include "platform/runtime/dos_names.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/screen_services.h"
#include "support/installer_test.h"
#include "support/machine_screen.h"
#include "support/scenario.h"
#include "support/texts.h"

namespace {

using zu::S;

// Drive C: over a fresh folder, current directory its root, a cleared screen.
class DriveTest : public zu::InstallerTest {
protected:
    // The directories are globals that outlast a test, so both are set here. C:\DEFAULT is a value
    // no state file in these tests contains, which makes a read that changed nothing easy to
    // recognise.
    void SetUp() override {
        InstallerTest::SetUp();
        ClearWindow();
        ReleaseDir = MakeText("C:\\DEFAULT");
        InstallDir = MakeText("");
    }
    void Put(const std::string& name, const std::string& content = "x") {
        zu::WriteFile(drive / name, content);
    }
    // On the host, deleting a file depends on the rights of its directory and not on the file's
    // own mode. A file that stays because of this mode therefore shows the DOS read-only rule at
    // work.
    void PutReadOnly(const std::string& name) {
        Put(name);
        chmod((drive / name).c_str(), 0444);
    }
    bool Exists(const std::string& name) { return zu::FileExists(drive / name); }
    // The names in the root of the drive, directories included. As a set they compare without
    // regard to order, and an exact comparison catches a file too many as well as one missing.
    std::set<std::string> Files() {
        auto names = zu::ListDir(drive.path());
        return std::set<std::string>(names.begin(), names.end());
    }
};

// ---- Reading --------------------------------------------------------------------------------

struct ReadCase {
    const char* what;
    std::string content;
    // C:\DEFAULT here means that the file gave no first line and the value from SetUp stands.
    std::string releaseDir;
    // Empty both when the file gives no second line and when SetUp's value is left alone.
    std::string installDir;
};
// Keeps a failure message to the case's name instead of a dump of its strings.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class ReadStateFileTest : public DriveTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadStateFileTest, SetsTheDirectoriesFromItsLines) {
    Put("QVARLIN.INS", GetParam().content);
    ReadStateFile();
    EXPECT_EQ(GetParam().releaseDir, S(ReleaseDir));
    EXPECT_EQ(GetParam().installDir, S(InstallDir));
}

// Longer than the 255 characters a Text can hold.
const std::string kLong(300, 'A');

// An empty first line sets an empty directory, whereas a file with no line at all, or with the end
// mark first, keeps the default. A line of 300 characters is cut to 255 and its remaining 45 are
// dropped, so the next line is still read as the second. With 127 letters the carriage return is
// byte 128 and the line feed byte 129: a reader working in blocks of 128 must not take the pair,
// split between two blocks, for two line ends.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadStateFileTest,
    ::testing::Values(ReadCase{"both", "D:\\REL\r\nC:\\QV\r\n", "D:\\REL", "C:\\QV"},
                      ReadCase{"one_line", "D:\\REL\r\n", "D:\\REL", ""},
                      ReadCase{"one_line_without_end", "D:\\REL", "D:\\REL", ""},
                      ReadCase{"empty", "", "C:\\DEFAULT", ""},
                      ReadCase{"empty_first_line", "\r\nC:\\QV\r\n", "", "C:\\QV"},
                      ReadCase{"long_first_line", kLong + "\r\nC:\\QV\r\n", std::string(255, 'A'), "C:\\QV"},
                      ReadCase{"carriage_return_alone", "D:\\REL\rC:\\QV\r", "D:\\REL", "C:\\QV"},
                      ReadCase{"end_mark_stops_reading",
                               "D:\\REL\x1a"
                               "C:\\QV\r\n",
                               "D:\\REL", ""},
                      ReadCase{"end_mark_after_first_line",
                               "D:\\REL\r\n\x1a"
                               "C:\\QV\r\n",
                               "D:\\REL", ""},
                      ReadCase{"third_line_ignored", "A\r\nB\r\nC\r\n", "A", "B"},
                      ReadCase{"line_feed_alone", "D:\\REL\nC:\\QV\n", "D:\\REL", "C:\\QV"},
                      ReadCase{"end_mark_first",
                               "\x1a"
                               "D:\\REL\r\n",
                               "C:\\DEFAULT", ""},
                      ReadCase{"line_end_at_byte_128", std::string(127, 'B') + "\r\nC:\\QV\r\n",
                               std::string(127, 'B'), "C:\\QV"}),
    [](const auto& info) { return std::string(info.param.what); });

// With neither the state file nor a temporary one present, reading returns quietly and leaves both
// directories untouched.
TEST_F(DriveTest, MissingStateFileKeepsTheDefaults) {
    ReadStateFile();
    EXPECT_EQ("C:\\DEFAULT", S(ReleaseDir));
    EXPECT_EQ("", S(InstallDir));
}

// The file in the root has other content, so a reader that ignored the current directory would
// give WRONG.
TEST_F(DriveTest, StateFileIsReadFromTheCurrentDirectory) {
    zu::MakeDirs(drive / "START");
    Put("START/QVARLIN.INS", "D:\\REL\r\nC:\\QV\r\n");
    Put("QVARLIN.INS", "WRONG\r\nWRONG\r\n");
    ASSERT_TRUE(DosWorldSetCurrent("C:\\START"));
    ReadStateFile();
    EXPECT_EQ("D:\\REL", S(ReleaseDir));
    EXPECT_EQ("C:\\QV", S(InstallDir));
}

// A run cut off after it deleted the old state file and before it renamed the new one
// leaves that one, whole, under its temporary name: it stands for the state file then.
// One cut off while it was written (cut short anywhere) would give a directory cut short,
// and is not read.
TEST_F(DriveTest, AWholeTemporaryFileStandsInForAMissingStateFile) {
    Put("QVARLIN.$$$", "C:\\REL\r\nC:\\QV\r\n");
    ReadStateFile();
    EXPECT_EQ("C:\\REL", S(ReleaseDir));
    EXPECT_EQ("C:\\QV", S(InstallDir));
}

// Tries the 15 lengths from 0 to 14 of a file of 15 bytes. At 14 both directories are complete and
// the last line feed alone is missing, and even that is refused. The state file proper is treated
// more leniently: there a last line without an end is accepted.
TEST_F(DriveTest, ATemporaryFileCutShortIsNotRead) {
    const std::string whole = "C:\\REL\r\nC:\\QV\r\n";
    for (size_t cut = 0; cut < whole.size(); cut++) {
        SCOPED_TRACE(cut);
        Put("QVARLIN.$$$", whole.substr(0, cut));
        // Set again in each round, so that a value taken over at one length cannot pass on to the
        // next.
        ReleaseDir = MakeText("C:\\START");
        InstallDir = MakeText("");
        ReadStateFile();
        EXPECT_EQ("C:\\START", S(ReleaseDir));
        EXPECT_EQ("", S(InstallDir));
    }
}

// With both present, the writing run had not yet deleted the old file, so the state file is still
// the valid one, even though the temporary file here is whole.
TEST_F(DriveTest, TheStateFileWinsOverATemporaryOne) {
    Put("QVARLIN.INS", "C:\\OLD\r\nC:\\KEPT\r\n");
    Put("QVARLIN.$$$", "C:\\REL\r\nC:\\QV\r\n");
    ReadStateFile();
    EXPECT_EQ("C:\\OLD", S(ReleaseDir));
    EXPECT_EQ("C:\\KEPT", S(InstallDir));
}

// ---- Writing --------------------------------------------------------------------------------

TEST_F(DriveTest, WritesTwoLinesEachEndedByCrLfAndNothingElse) {
    Put("QVARLIN.INS", std::string(600, 'z'));  // a longer old file is truncated
    ReleaseDir = MakeText("C:\\INSTALL");
    InstallDir = MakeText("C:\\QV");
    // Writes to the temporary name first and then takes the place of the old file, which is why
    // both the content and the list of files are checked.
    WriteStateFile();
    EXPECT_EQ("C:\\INSTALL\r\nC:\\QV\r\n", zu::ReadFile(drive / "QVARLIN.INS"));
    EXPECT_EQ((std::set<std::string>{"QVARLIN.INS"}), Files()) << "no temporary file is left";
}

// A leftover temporary file must neither block the write nor leave any of its own bytes in the new
// one.
TEST_F(DriveTest, TemporaryFileLeftByAnInterruptedRunIsReplaced) {
    Put("QVARLIN.$$$", "C:\\PART");
    Put("QVARLIN.INS", "OLD\r\nSTATE\r\n");
    ReleaseDir = MakeText("C:\\INSTALL");
    InstallDir = MakeText("C:\\QV");
    WriteStateFile();
    EXPECT_EQ("C:\\INSTALL\r\nC:\\QV\r\n", zu::ReadFile(drive / "QVARLIN.INS"));
    EXPECT_EQ((std::set<std::string>{"QVARLIN.INS"}), Files());
}

// A write that goes wrong, as the DOS world's fault hook makes it: the writes are the
// first line, its line end, the second line and its line end; or, with atClose, the
// close that reports that the file could not be put on the disk (NFS, a disk quota).
struct WriteFaultCase {
    const char* what;
    // Counts writes from 1: the first directory, its line end, the second directory, its line end.
    // 0 sets no write fault.
    int nth;
    int hostErrno;
    // How many bytes of the failing write still reach the file.
    uint16_t written;
    bool lasting;
    bool atClose = false;
};

void PrintTo(const WriteFaultCase& c, std::ostream* os) { *os << c.what; }

class StateWriteFaultTest : public DriveTest, public ::testing::WithParamInterface<WriteFaultCase> {
protected:
    // Arms the faults just before the write and clears both straight after it, since the hooks are
    // shared by the process and would otherwise reach later tests.
    void WriteWithFault() {
        ReleaseDir = MakeText("C:\\INSTALL");
        InstallDir = MakeText("C:\\QV");
        DosWorldSetWriteFault(GetParam().nth, GetParam().hostErrno, GetParam().written, GetParam().lasting);
        if (GetParam().atClose) DosWorldSetCloseFault(1);
        WriteStateFile();
        DosWorldSetWriteFault(0, 0, 0, false);
        DosWorldSetCloseFault(0);
    }
};

// The old file may go only once the new one has been written and closed without an error. Whatever
// the step that fails, the state from the earlier run has to survive byte for byte.
TEST_P(StateWriteFaultTest, FailedWriteLeavesTheOldFileAsItWas) {
    Put("QVARLIN.INS", "OLD\r\nSTATE\r\n");
    WriteWithFault();
    EXPECT_EQ("OLD\r\nSTATE\r\n", zu::ReadFile(drive / "QVARLIN.INS"));
    EXPECT_EQ((std::set<std::string>{"QVARLIN.INS"}), Files()) << "the temporary file is removed";
}

// A partial file would be worse than none, as the next run would take a directory cut short for a
// real one.
TEST_P(StateWriteFaultTest, WithoutAnOldFileAFailedWriteLeavesNone) {
    WriteWithFault();
    EXPECT_TRUE(Files().empty()) << "neither an empty or partial state file nor the temporary one";
}

// The faults fall at different depths. Four bytes of the first line leave C:\I, a plausible but
// wrong path. One byte of the last line end leaves both directories whole and lacks just the line
// feed, yet still counts as a failure. At close no write has failed, so the result of the close
// has to be checked as well.
INSTANTIATE_TEST_SUITE_P(
    Faults, StateWriteFaultTest,
    ::testing::Values(WriteFaultCase{"disk_full_from_the_start", 1, ENOSPC, 0, true},
                      WriteFaultCase{"disk_full_in_the_first_line", 1, ENOSPC, 4, false},
                      WriteFaultCase{"disk_full_in_the_last_line_end", 4, ENOSPC, 1, false},
                      WriteFaultCase{"size_limit_at_the_second_line", 3, EFBIG, 0, false},
                      WriteFaultCase{"input_output_error", 2, EIO, 0, false},
                      WriteFaultCase{"quota_reported_at_close", 0, 0, 0, false, true}),
    [](const auto& info) { return std::string(info.param.what); });

// Empty directories still take a line each, so the two positions are kept when the file is read
// back.
TEST_F(DriveTest, EmptyDirectoriesStillGiveTwoLineEnds) {
    ReleaseDir = MakeText("");
    InstallDir = MakeText("");
    WriteStateFile();
    EXPECT_EQ("\r\n\r\n", zu::ReadFile(drive / "QVARLIN.INS"));
}

// A Text of 255 characters is full, so a line end appended to it would be lost. It has to be
// written separately, or the second directory would run on from the first.
TEST_F(DriveTest, FullLengthDirectoryKeepsItsLineEnd) {
    ReleaseDir = MakeText(std::string(255, 'R').c_str());
    InstallDir = MakeText("C:\\QV");
    WriteStateFile();
    EXPECT_EQ(std::string(255, 'R') + "\r\nC:\\QV\r\n", zu::ReadFile(drive / "QVARLIN.INS"));
    // Emptied so that the values checked below can come from nowhere but the file.
    ReleaseDir = MakeText("");
    InstallDir = MakeText("");
    ReadStateFile();
    EXPECT_EQ(std::string(255, 'R'), S(ReleaseDir));
    EXPECT_EQ("C:\\QV", S(InstallDir));
}

// The name carries no path, so the file goes wherever the run currently stands and not into the
// root.
TEST_F(DriveTest, WritesIntoTheCurrentDirectory) {
    zu::MakeDirs(drive / "QV");
    ASSERT_TRUE(DosWorldSetCurrent("C:\\QV"));
    ReleaseDir = MakeText("C:\\INSTALL");
    InstallDir = MakeText("C:\\QV");
    WriteStateFile();
    EXPECT_TRUE(Exists("QV/QVARLIN.INS"));
    EXPECT_FALSE(Exists("QVARLIN.INS"));
}

// A read-only file is not replaced, and the attempt leaves no temporary file next to it. The write
// returns normally, so the caller goes on with the old state on the disk.
TEST_F(DriveTest, ReadOnlyStateFileIsLeftAlone) {
    Put("QVARLIN.INS", "OLD\r\n");
    chmod((drive / "QVARLIN.INS").c_str(), 0444);
    ReleaseDir = MakeText("NEW");
    WriteStateFile();
    EXPECT_EQ("OLD\r\n", zu::ReadFile(drive / "QVARLIN.INS"));
    EXPECT_EQ((std::set<std::string>{"QVARLIN.INS"}), Files());
}

// ---- Clean-up ---------------------------------------------------------------------------------

TEST(DirectoryPartTest, KeepsThePathUpToItsLastBackslash) {
    // The part keeps its last backslash, so a file name can be put straight behind it. Without a
    // backslash the result is empty, also for C:QV*.*, where the drive letter is not kept.
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"QV01*.1*", ""},         {"\\QV01*.1*", "\\"}, {"C:\\QV\\QV01*.1*", "C:\\QV\\"},
        {"C:\\QV\\", "C:\\QV\\"}, {"C:QV*.*", ""},      {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, S(DirectoryPart(MakeText(c.path)))) << c.path;
}

TEST(InDirectoryTest, JoinsWithOneBackslash) {
    // A backslash is added unless the directory already ends in one. As a result C: means the root
    // of the drive and not its current directory, and an empty directory gives the root of the
    // current drive.
    struct Case {
        const char* directory;
        const char* expected;
    } cases[] = {
        {"C:\\QV", "C:\\QV\\NAME.EXT"}, {"C:\\QV\\", "C:\\QV\\NAME.EXT"}, {"C:\\", "C:\\NAME.EXT"},
        {"\\", "\\NAME.EXT"},           {"C:", "C:\\NAME.EXT"},           {"", "\\NAME.EXT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, S(InDirectory(MakeText(c.directory), MakeText("NAME.EXT")))) << c.directory;
}

TEST_F(DriveTest, UpgradeRemovesOldProgramFilesAndVersionFamilies) {
    // Named program files, and members of the families QV00 to QV05 whose extension starts with 1.
    // Extra letters before the dot, as in QV01AB.123, still match.
    for (const char* name : {"QV.EXE", "VEVIDAVA.EXE", "VEVIDAVA.OVR", "VOVAZE.EXE", "VOVAZE.OVR",
                             "ROROVE.EXE", "QV00.153", "QV01.154", "QV01AB.123", "QV03.1", "QV05.199"})
        Put(name);
    // For the version families the read-only attribute is no protection, unlike for the named
    // program files in the next test.
    PutReadOnly("QV02.153");
    // Near misses that have to stay: another extension, a number past 05, a number without its
    // leading zero, and files that belong to the installation.
    for (const char* name : {"QV01.TXT", "QV06.154", "QV1.154", "QVHELP.TXT", "QVARLIN.INS"}) Put(name);
    RemoveOldProgramFiles();
    EXPECT_EQ((std::set<std::string>{"QV01.TXT", "QV06.154", "QV1.154", "QVHELP.TXT", "QVARLIN.INS"}),
              Files());
}

// QV.EXE is there to show that a file which cannot be deleted does not stop the clean-up of the
// others.
TEST_F(DriveTest, ReadOnlyOldProgramFileStays) {
    PutReadOnly("ROROVE.EXE");
    Put("QV.EXE");
    RemoveOldProgramFiles();
    EXPECT_TRUE(Exists("ROROVE.EXE"));
    EXPECT_FALSE(Exists("QV.EXE"));
}

// A DOS search returns bare names, so the directory of the pattern has to be put in front of each
// match before it is deleted. The file of the same name in the root shows what would be hit if
// that were left out.
TEST_F(DriveTest, DeleteMatchingWorksInTheDirectoryOfThePattern) {
    zu::MakeDirs(drive / "OLD");
    Put("OLD/QV04.150");
    PutReadOnly("OLD/QV04A.151");
    Put("QV04.150");
    DeleteMatching(MakeText("OLD\\QV04*.1*"));
    EXPECT_TRUE(zu::ListDir(drive / "OLD").empty());
    EXPECT_TRUE(Exists("QV04.150"));
}

// The directory's name fits the pattern, so what keeps it is that the search looks for files.
TEST_F(DriveTest, DeleteMatchingLeavesDirectoriesAlone) {
    zu::MakeDirs(drive / "QV01.100");
    DeleteMatching(MakeText("QV01*.1*"));
    EXPECT_TRUE(Exists("QV01.100"));
}

TEST_F(DriveTest, DeleteMatchingLeavesHiddenAndSystemFilesAlone) {
    Put("QV05.150");
    Put("QV05.151");
    // DOS attributes that the host's mode bits cannot express are kept in an extended attribute:
    // 0x2 is hidden and 0x4 is system. The length 3 leaves out the terminating zero. Not every
    // file system stores such attributes, hence the skip.
    if (setxattr((drive / "QV05.150").c_str(), "user.DOSATTRIB", "0x2", 3, 0) != 0 ||
        setxattr((drive / "QV05.151").c_str(), "user.DOSATTRIB", "0x4", 3, 0) != 0)
        GTEST_SKIP() << "no extended attributes here";
    // An ordinary file matching the same pattern; that it goes shows the deletion ran and passed
    // over the other two by their attributes.
    Put("QV05.152");
    DeleteMatching(MakeText("QV05*.1*"));
    EXPECT_EQ((std::set<std::string>{"QV05.150", "QV05.151"}), Files());
}

TEST_F(DriveTest, ObsoleteFilesGoAfterEveryInstallation) {
    for (const char* name : {"ZU-154.EXE", "DATABASE.DAT", "DATABASE.IX", "QVNODEL.DAT", "QVNODEL.IX",
                             "QVQUEUE.DAT", "QVQUEUE.IX", "ORDER-QV.USA", "ORDER-QV.EUR", "ORDER-QV.AUS"})
        Put(name);
    Put("QV.EXE");
    Put("QVARLIN.INS");
    // Here a read-only file is left in place, and the files named before it still go.
    PutReadOnly("ORDER-QV.AUS");
    RemoveObsoleteFiles();
    EXPECT_EQ((std::set<std::string>{"ORDER-QV.AUS", "QV.EXE", "QVARLIN.INS"}), Files());
}

// ---- The NODELIST.AUT rule ----------------------------------------------------------------

struct NodelistCase {
    const char* what;
    // The names to create in the root before the rule runs.
    std::set<std::string> before;
    std::string note;  // row 0 of the screen after the rule
    // The complete content of the root afterwards, not just the names the rule deals with.
    std::set<std::string> after;
    std::set<std::string> readOnly = {};     // among before
    std::set<std::string> directories = {};  // made as directories instead of files
};
void PrintTo(const NodelistCase& c, std::ostream* os) { *os << c.what; }

class NodelistRuleTest : public DriveTest, public ::testing::WithParamInterface<NodelistCase> {};

TEST_P(NodelistRuleTest, RenamesOrAsksForDeletion) {
    // Each file gets its own name as content, so a file can still be recognised after a rename.
    for (const std::string& name : GetParam().before) {
        if (GetParam().directories.count(name))
            zu::MakeDirs(drive / name);
        else
            Put(name, name);
        if (GetParam().readOnly.count(name)) chmod((drive / name).c_str(), 0444);
    }
    ApplyNodelistRule();
    zu::Screen screen = zu::CurrentScreen();
    EXPECT_EQ(GetParam().note, screen.Row(0));
    // At most one note is written, so the second row stays empty in every case.
    EXPECT_EQ("", screen.Row(1));
    EXPECT_EQ(GetParam().after, Files());
    // Where QVNL.AUT is new, it must hold the old file's content: the rule moved the file and did
    // not create an empty one under the new name.
    if (GetParam().after.count("QVNL.AUT") && !GetParam().before.count("QVNL.AUT"))
        EXPECT_EQ("NODELIST.AUT", zu::ReadFile(drive / "QVNL.AUT"));
}

// NODELIST.AUT is renamed when QVNL.AUT is free. When the name is taken, both stay and the note
// asks the user to delete the old file. Without NODELIST.AUT nothing is shown, whether or not
// QVNL.AUT exists.
INSTANTIATE_TEST_SUITE_P(Files, NodelistRuleTest,
                         ::testing::Values(NodelistCase{"alone",
                                                        {"NODELIST.AUT"},
                                                        "--- NOTE: NODELIST.AUT renamed to QVNL.AUT",
                                                        {"QVNL.AUT"}},
                                           NodelistCase{"with_new_name",
                                                        {"NODELIST.AUT", "QVNL.AUT"},
                                                        "--- NOTE: NODELIST.AUT should be deleted",
                                                        {"NODELIST.AUT", "QVNL.AUT"}},
                                           // DOS renames a read-only file as any other.
                                           NodelistCase{"read_only",
                                                        {"NODELIST.AUT"},
                                                        "--- NOTE: NODELIST.AUT renamed to QVNL.AUT",
                                                        {"QVNL.AUT"},
                                                        {"NODELIST.AUT"}},
                                           // The rename fails (a directory holds the name, which the search
                                           // for files does not see): the note must not claim it happened.
                                           NodelistCase{"new_name_taken_by_a_directory",
                                                        {"NODELIST.AUT", "QVNL.AUT"},
                                                        "--- NOTE: NODELIST.AUT should be deleted",
                                                        {"NODELIST.AUT", "QVNL.AUT"},
                                                        {},
                                                        {"QVNL.AUT"}},
                                           NodelistCase{"absent", {"QVNL.AUT"}, "", {"QVNL.AUT"}},
                                           NodelistCase{"none", {}, "", {}}),
                         [](const auto& info) { return std::string(info.param.what); });

// The note ends its line, so whatever is printed next starts at the left edge of row 1 and does
// not run on behind it.
TEST_F(DriveTest, NodelistNoteMovesTheCursorToTheNextLine) {
    Put("NODELIST.AUT");
    ApplyNodelistRule();
    zu::Screen screen = zu::CurrentScreen();
    EXPECT_EQ(1, screen.cursorRow);
    EXPECT_EQ(0, screen.cursorColumn);
}

}  // namespace
