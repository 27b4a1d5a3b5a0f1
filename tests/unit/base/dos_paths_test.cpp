// Drive map, path resolution, current drives and directories, and free space.
#include <sys/statvfs.h>
#include <unistd.h>

#include <functional>

#include "platform/host/pc_machine.h"
#include "platform/pc.h"
#include "unit/base/dos_world_fixture.h"

namespace zu {
namespace {

std::string HostPathOf(const char* dosPath) {
    char host[4096];
    return DosWorldHostPath(dosPath, host, sizeof host) ? std::string(host) : "(unmapped)";
}

using DosPaths = DosWorldTest;

// A DOS path and the host path it resolves to ("(unmapped)" for none).
struct DosToHost {
    const char* dos;
    std::string host;
};

TEST_F(DosPaths, LooksUpEachComponentIgnoringCaseAndKeepsNewNamesAsGiven) {
    MakeDirs(c / "Install/Sub");
    MakeFile("Install/Sub/Mixed.Txt", "found");
    uint16_t h = HandleOf(DosOpen("c:\\INSTALL\\sub/mixed.TXT", kOpenReadOnly));
    char buffer[8] = {};
    EXPECT_EQ(5, DosRead(h, buffer, sizeof buffer).value);
    EXPECT_STREQ("found", buffer);
    DosClose(h);

    DosClose(HandleOf(DosCreate("C:\\INSTALL\\SUB\\NewFile.Dat", kAttrArchive)));
    EXPECT_FALSE(DosMakeDirectory("C:\\install\\SUB\\NewDir").failed);
    EXPECT_EQ((std::vector<std::string>{"Mixed.Txt", "NewDir", "NewFile.Dat"}), ListDir(c / "Install/Sub"));
}

TEST_F(DosPaths, PrefersTheExactNameAmongNamesThatDifferOnlyInCase) {
    MakeFile("abc", "lower");
    MakeFile("ABC", "upper");
    EXPECT_EQ(c / "abc", HostPathOf("C:\\abc"));
    EXPECT_EQ(c / "ABC", HostPathOf("C:\\ABC"));
    EXPECT_EQ(c / "ABC", HostPathOf("C:\\Abc"));  // no exact match: the first in byte order
}

// The names a directory is known to hold are kept between look-ups; whatever changes them
// (the DOS world itself, a program it runs, or a name that is found gone) is seen by the
// next look-up, also by another case than the name was made with.
struct ChangedNameCase {
    const char* name;
    std::function<void(const TempDir& c)> change;  // after DIR's names are known
    const char* lookUp;
    const char* hostPath;  // below drive C:'s folder
};
void PrintTo(const ChangedNameCase& c, std::ostream* os) { *os << c.name; }

class ChangedNameTest : public DosWorldTest, public ::testing::WithParamInterface<ChangedNameCase> {};

TEST_P(ChangedNameTest, TheNextLookUpSeesTheChange) {
    const ChangedNameCase& p = GetParam();
    MakeDirs(c / "DIR");
    MakeFile("DIR/Old.txt", "old");
    MakeFile("MAKE.SH", "#!/bin/sh\nrm -f Old.txt\necho made > Made.Txt\n");
    chmod((c / "MAKE.SH").c_str(), 0755);
    ASSERT_EQ(c / "DIR/Old.txt", HostPathOf("C:\\dir\\OLD.TXT"));
    ASSERT_EQ(c / "DIR/Sub", HostPathOf("C:\\DIR\\Sub"));
    p.change(c);
    EXPECT_EQ(c / p.hostPath, HostPathOf(p.lookUp));
}

void RunMakeScriptIn(const char* directory) {
    ASSERT_FALSE(DosChangeDirectory(directory).failed);
    uint8_t tail[2] = {0, 13};
    ASSERT_FALSE(DosExec("C:\\MAKE.SH", tail).failed);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedNameTest,
    ::testing::Values(
        ChangedNameCase{"Create",
                        [](const TempDir&) { DosClose(HandleOf(DosCreate("C:\\DIR\\New.Txt", 0))); },
                        "C:\\dir\\NEW.TXT", "DIR/New.Txt"},
        ChangedNameCase{"Delete", [](const TempDir&) { EXPECT_FALSE(DosDelete("C:\\DIR\\old.txt").failed); },
                        "C:\\DIR\\OLD.TXT", "DIR/OLD.TXT"},
        ChangedNameCase{
            "RenameTo",
            [](const TempDir&) { EXPECT_FALSE(DosRename("C:\\DIR\\OLD.TXT", "C:\\DIR\\Kept.Txt").failed); },
            "C:\\DIR\\KEPT.TXT", "DIR/Kept.Txt"},
        ChangedNameCase{
            "RenameFrom",
            [](const TempDir&) { EXPECT_FALSE(DosRename("C:\\DIR\\OLD.TXT", "C:\\Kept.Txt").failed); },
            "C:\\DIR\\old.txt", "DIR/old.txt"},
        ChangedNameCase{"MakeDirectory",
                        [](const TempDir&) { EXPECT_FALSE(DosMakeDirectory("C:\\DIR\\Sub").failed); },
                        "C:\\DIR\\SUB\\FILE", "DIR/Sub/FILE"},
        ChangedNameCase{"ExecMakesAFile", [](const TempDir&) { RunMakeScriptIn("C:\\DIR"); },
                        "C:\\DIR\\MADE.TXT", "DIR/Made.Txt"},
        ChangedNameCase{"ExecRemovesAFile", [](const TempDir&) { RunMakeScriptIn("C:\\DIR"); },
                        "C:\\DIR\\OLD.TXT", "DIR/OLD.TXT"},
        // Without an exec the DOS world cannot know, until it finds the name it knew gone.
        ChangedNameCase{"GoneAndMadeInAnotherCase",
                        [](const TempDir& c) {
                            unlink((c / "DIR/Old.txt").c_str());
                            WriteFile(c / "DIR/oLD.TXT", "new");
                        },
                        "C:\\DIR\\OLD.TXT", "DIR/oLD.TXT"},
        // A link that leads nowhere yet: the file is made where it points.
        ChangedNameCase{"CreateThroughADanglingLink",
                        [](const TempDir& c) {
                            EXPECT_FALSE(DosMakeDirectory("C:\\DIR\\Into").failed);
                            ASSERT_EQ(c / "DIR/Into/Target.Txt", HostPathOf("C:\\DIR\\INTO\\Target.Txt"));
                            ASSERT_EQ(symlink("Into/Target.Txt", (c / "DIR/Link.Txt").c_str()), 0);
                            DosClose(HandleOf(DosCreate("C:\\DIR\\Link.Txt", 0)));
                        },
                        "C:\\DIR\\INTO\\TARGET.TXT", "DIR/Into/Target.Txt"},
        // Folders a listing vouches for are taken on trust only until the next key.
        ChangedNameCase{"FolderReplacedBeforeAKey",
                        [](const TempDir& c) {
                            rename((c / "DIR").c_str(), (c / "GONE").c_str());
                            MakeDirs(c / "dir");
                            PcMachineInit(false);
                            PcMachineType(13);
                            PcReadKeystroke();
                        },
                        "C:\\DIR\\OLD.TXT", "dir/OLD.TXT"}),
    [](const ::testing::TestParamInfo<ChangedNameCase>& info) { return std::string(info.param.name); });

TEST_F(DosPaths, ResolvesDotsSeparatorsAndNeverClimbsAboveTheRoot) {
    MakeDirs(c / "A/B");
    const DosToHost cases[] = {
        {"C:\\A\\B\\..\\X.TXT", c / "A/X.TXT"},
        {"C:/A/./B/x.txt", c / "A/B/x.txt"},
        {"C:\\..\\..\\X.TXT", c / "X.TXT"},
        {"C:\\A\\..\\..\\..\\A", c / "A"},
        {"D:\\NEW.TXT", d / "NEW.TXT"},
        {"C:\\", c.path()},
        {"X.TXT", c / "X.TXT"},  // the current drive and its directory (the root)
        {"Q:\\X.TXT", "(unmapped)"},
        {"C:\\MISSING\\X.TXT", "(unmapped)"},
        // by the text of the path, as DOS does: a name that '..' takes away need not exist
        {"C:\\MISSING\\..\\A\\X.TXT", c / "A/X.TXT"},
        {"C:\\A\\NO\\NONE\\..\\..\\B\\.", c / "A/B"},
        {"C:\\A\\B.TXT\\..", c / "A"},
    };
    for (const DosToHost& k : cases) EXPECT_EQ(k.host, HostPathOf(k.dos)) << k.dos;
}

// A name DOS has no room for is filed as DOS files it, its base cut to 8 characters and
// its extension to 3, a dot with nothing after it dropped; DOS refuses a second dot. A
// host name as given is still found first, however long.
TEST_F(DosPaths, NamesAreCutToEightDotThreeUnlessTheHostHasThemAsGiven) {
    MakeDirs(c / "A");
    MakeFile("Longer-Name.text", "host");
    MakeFile("a.b.c", "host");
    const DosToHost cases[] = {
        {"C:\\LONGDIRNAME\\", c / "LONGDIRN"},
        {"C:\\QV.TOOLONG", c / "QV.TOO"},
        {"C:\\ABCDEFGHIJ.TEXT", c / "ABCDEFGH.TEX"},
        {"C:\\QV.", c / "QV"},
        {"C:\\A.\\X", c / "A/X"},
        {"C:\\A.B.C.D", "(unmapped)"},
        {"C:\\LONGER-NAME.TEXT", c / "Longer-Name.text"},
        {"C:\\A.B.C", c / "a.b.c"},
    };
    for (const DosToHost& k : cases) EXPECT_EQ(k.host, HostPathOf(k.dos)) << k.dos;
    EXPECT_FALSE(DosMakeDirectory("C:\\InstallDir.Long").failed);
    DosClose(HandleOf(DosCreate("C:\\INSTALLDIR.LONG\\Readme.first", kAttrArchive)));
    EXPECT_TRUE(FileExists(c / "InstallD.Lon/Readme.fir"));
    EXPECT_EQ(kDosPathNotFound, DosMakeDirectory("C:\\Q.V.2").value);
    EXPECT_FALSE(FileExists(c / "Q.V.2"));
}

TEST_F(DosPaths, MissingFileAndMissingPathGiveTheirOwnErrors) {
    MakeFile("FILE.TXT");
    struct Case {
        const char* path;
        uint16_t error;
    } cases[] = {
        {"C:\\NONE.TXT", kDosFileNotFound},
        {"C:\\NODIR\\NONE.TXT", kDosPathNotFound},
        {"C:\\FILE.TXT\\NONE.TXT", kDosPathNotFound},  // a file is not a directory
        {"Q:\\NONE.TXT", kDosPathNotFound},
    };
    for (const Case& k : cases) {
        DosResult r = DosOpen(k.path, kOpenReadOnly);
        EXPECT_TRUE(r.failed) << k.path;
        EXPECT_EQ(k.error, r.value) << k.path;
        EXPECT_EQ(k.error, DosDelete(k.path).value) << k.path;
    }
}

TEST_F(DosPaths, NamesWithWildcardsAreNeverMade) {
    EXPECT_EQ(kDosPathNotFound, DosCreate("C:\\A*B.TXT", 0).value);
    EXPECT_EQ(kDosPathNotFound, DosMakeDirectory("C:\\DIR?").value);
    EXPECT_EQ(kDosPathNotFound, DosOpen("C:\\*.*", kOpenReadOnly).value);
    EXPECT_EQ(std::vector<std::string>{}, ListDir(c.path()));
}

// DOS takes no control character nor any of " + , ; < = > [ ] | in a name: a new file,
// directory or name for a rename holding one is refused as DOS refuses it. Host names
// that hold one already are still found.
TEST_F(DosPaths, NamesDosRefusesAreNeverMade) {
    MakeFile("OLD.TXT", "old");
    MakeFile("A+B", "kept");
    for (const char* name :
         {"Q|V", "Q<V", "Q>V", "Q\"V", "Q+V", "Q,V", "Q;V", "Q=V", "Q[V", "Q]V", "Q\x04V", "\x1f"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("C:\\") + name;
        EXPECT_EQ(kDosPathNotFound, DosCreate(path.c_str(), kAttrArchive).value);
        EXPECT_EQ(kDosPathNotFound, DosMakeDirectory(path.c_str()).value);
        EXPECT_EQ(kDosPathNotFound, DosRename("C:\\OLD.TXT", path.c_str()).value);
    }
    EXPECT_EQ((std::vector<std::string>{"A+B", "OLD.TXT"}), ListDir(c.path()));
    uint16_t h = HandleOf(DosOpen("C:\\a+b", kOpenReadOnly));
    char buffer[8] = {};
    EXPECT_EQ(4, DosRead(h, buffer, sizeof buffer).value);
    DosClose(h);
}

TEST_F(DosPaths, EachDriveKeepsItsOwnCurrentDirectory) {
    MakeDirs(c / "Work/Deep");
    MakeDirs(d / "Other");
    EXPECT_EQ(2, DosGetCurrentDrive());
    EXPECT_FALSE(DosChangeDirectory("work").failed);
    EXPECT_FALSE(DosChangeDirectory("deep").failed);  // one level at a time, relative
    EXPECT_FALSE(DosChangeDirectory("D:\\OTHER").failed);
    EXPECT_EQ(2, DosGetCurrentDrive());  // changing D:'s directory does not select D:
    EXPECT_EQ("WORK\\DEEP", CurrentDirectory(0));
    EXPECT_EQ("WORK\\DEEP", CurrentDirectory(3));
    EXPECT_EQ("OTHER", CurrentDirectory(4));

    DosClose(HandleOf(DosCreate("HERE.TXT", 0)));
    DosClose(HandleOf(DosCreate("D:THERE.TXT", 0)));
    EXPECT_TRUE(FileExists(c / "Work/Deep/HERE.TXT"));
    EXPECT_TRUE(FileExists(d / "Other/THERE.TXT"));

    DosSelectDrive(3);
    EXPECT_EQ(3, DosGetCurrentDrive());
    EXPECT_EQ("OTHER", CurrentDirectory(0));
    DosSelectDrive(25);  // Z: is not mapped: D: stays current
    EXPECT_EQ(3, DosGetCurrentDrive());
    EXPECT_FALSE(DosChangeDirectory("C:\\").failed);
    EXPECT_EQ("", CurrentDirectory(3));
    EXPECT_EQ("error 15", CurrentDirectory(26));
}

TEST_F(DosPaths, MakeAndChangeDirectoryFollowTheDosRules) {
    MakeDirs(c / "Exists");
    MakeFile("FILE.TXT");
    struct Case {
        const char* path;
        uint16_t error;
    } makes[] = {
        {"C:\\EXISTS", kDosAccessDenied},
        {"C:\\FILE.TXT", kDosAccessDenied},
        {"C:\\NOPARENT\\CHILD", kDosPathNotFound},
    };
    for (const Case& k : makes) EXPECT_EQ(k.error, DosMakeDirectory(k.path).value) << k.path;
    EXPECT_FALSE(DosChangeDirectory("C:\\EXISTS").failed);
    for (const char* missing : {"C:\\NOPE", "C:\\FILE.TXT", "C:\\NOPE\\DEEPER"}) {
        DosResult r = DosChangeDirectory(missing);
        EXPECT_TRUE(r.failed) << missing;
        EXPECT_EQ(kDosPathNotFound, r.value) << missing;
    }
    EXPECT_EQ("EXISTS", CurrentDirectory(0));  // failures leave it
}

TEST_F(DosPaths, StartsInTheDriveThatHoldsTheHostWorkingDirectory) {
    MakeDirs(c / "Work/Deep");
    MakeDirs(c / "Nested");
    char saved[4096];
    ASSERT_NE(nullptr, getcwd(saved, sizeof saved));
    ASSERT_EQ(0, chdir((c / "Work/Deep").c_str()));
    DosWorldInit(("C=" + c.path() + ";E=" + c.path() + "/Work").c_str());  // E: is the longer match
    EXPECT_EQ(4, DosGetCurrentDrive());
    EXPECT_EQ("DEEP", CurrentDirectory(0));
    EXPECT_EQ("", CurrentDirectory(3));
    DosWorldInit(("C=" + c.path()).c_str());
    EXPECT_EQ(2, DosGetCurrentDrive());
    EXPECT_EQ("WORK\\DEEP", CurrentDirectory(0));
    DosWorldInit(("C=" + c.path() + "/Nested;D=" + d.path()).c_str());  // outside every drive
    EXPECT_EQ(2, DosGetCurrentDrive());
    EXPECT_EQ("", CurrentDirectory(0));
    ASSERT_EQ(0, chdir(saved));
}

TEST_F(DosPaths, SetCurrentSelectsTheDriveAndDirectoryOnlyWhenTheyExist) {
    MakeDirs(d / "Install");
    EXPECT_TRUE(DosWorldSetCurrent("d:\\install"));
    EXPECT_EQ(3, DosGetCurrentDrive());
    EXPECT_EQ("INSTALL", CurrentDirectory(0));
    EXPECT_FALSE(DosWorldSetCurrent("C:\\NOWHERE"));
    EXPECT_EQ(3, DosGetCurrentDrive());
    EXPECT_EQ("INSTALL", CurrentDirectory(0));
}

TEST_F(DosPaths, AnEmptyMapMapsDriveCToTheHostRoot) {
    DosWorldInit("");
    EXPECT_EQ("/tmp", HostPathOf("C:\\TMP"));
    DosWorldInit(nullptr);
    EXPECT_EQ("/etc/passwd", HostPathOf("C:\\ETC\\PASSWD"));
}

// A faulty map used to fall back on C: as the host root; now it maps nothing, not even
// the entries before the faulty one.
TEST_F(DosPaths, ARefusedMapMapsNoDriveAtAll) {
    for (const std::string& map :
         {"C:" + c.path(), "D=" + d.path() + ";C=" + c.path() + "/missing", "C=" + c.path() + ";;"}) {
        EXPECT_NE(nullptr, DosWorldInit(map.c_str())) << map;
        EXPECT_EQ("(unmapped)", HostPathOf("C:\\")) << map;
        EXPECT_EQ("(unmapped)", HostPathOf("D:\\")) << map;
    }
}

TEST_F(DosPaths, AMapTakesEitherCaseAndOneSemicolonAtItsEnd) {
    EXPECT_EQ(nullptr, DosWorldInit(("c=" + c.path() + ";d=" + d.path() + ";").c_str()));
    EXPECT_EQ(c.path(), HostPathOf("C:\\"));
    EXPECT_EQ(d.path(), HostPathOf("D:\\"));
}

TEST_F(DosPaths, ADriveRootHasNoSlashAfterItButTheHostRootIsOne) {
    EXPECT_EQ(c.path(), HostPathOf("C:\\"));
    EXPECT_EQ(c / "SUB", HostPathOf("C:\\SUB"));
    DosWorldInit("");
    EXPECT_EQ("/", HostPathOf("C:\\"));
    EXPECT_EQ("/SUB", HostPathOf("C:\\SUB"));
}

TEST_F(DosPaths, APathOrANameTooLongForTheHostIsNotFound) {
    std::string longName(256, 'N');
    EXPECT_EQ("(unmapped)", HostPathOf(("C:\\" + longName).c_str()));
    MakeDirs(c / std::string(255, 'N'));  // a host name DOS could never make is still found
    EXPECT_EQ(c / std::string(255, 'N'), HostPathOf(("C:\\" + std::string(255, 'N')).c_str()));
    std::string longPath = "C:";
    while (longPath.size() < 4096) longPath += "\\.";
    EXPECT_EQ("(unmapped)", HostPathOf(longPath.c_str()));
    EXPECT_EQ(c.path(), HostPathOf(longPath.substr(0, 4095).c_str()));
}

uint32_t FreeBytes(const DosDiskFree& f) {
    return static_cast<uint32_t>(f.sectorsPerCluster) * f.bytesPerSector * f.freeClusters;
}

TEST_F(DosPaths, FreeSpaceSetForADriveIsReportedExactlyOrCapped) {
    const uint32_t cap = 65535u * 32768u;
    struct Case {
        uint32_t set;
        uint32_t reported;
    } cases[] = {
        {1000000, 1000000},     {0, 0}, {65536, 65536}, {cap, cap}, {cap + 1, cap}, {4000000000u, cap},
        {123456789, 123456789},
    };
    for (const Case& k : cases) {
        DosWorldSetFreeBytes('C', k.set);
        EXPECT_EQ(k.reported, FreeBytes(DosGetDiskFree(3))) << k.set;
    }
    DosWorldSetFreeBytes('d', 1000000);
    DosSelectDrive(3);
    EXPECT_EQ(1000000u, FreeBytes(DosGetDiskFree(0)));  // drive 0: the current one
    EXPECT_EQ(0xFFFF, DosGetDiskFree(17).sectorsPerCluster);
}

TEST_F(DosPaths, FreeSpaceThatCannotBeSaidExactlyIsTheNearestLowerFigure) {
    // 1,000,003 is prime and above 65,535: no three 16-bit factors give it.
    DosWorldSetFreeBytes('C', 1000003);
    uint32_t reported = FreeBytes(DosGetDiskFree(3));
    EXPECT_LT(reported, 1000003u);
    EXPECT_GE(reported, 1000000u);
}

TEST_F(DosPaths, FreeSpaceOfTheHostDiskComesInClustersOf32KiB) {
    DosDiskFree f = DosGetDiskFree(3);
    struct statvfs vfs;
    ASSERT_EQ(0, statvfs(c.path().c_str(), &vfs));
    unsigned long long clusters = (unsigned long long)vfs.f_bavail * vfs.f_frsize / 32768;
    EXPECT_EQ(64, f.sectorsPerCluster);
    EXPECT_EQ(512, f.bytesPerSector);
    EXPECT_EQ(clusters > 65535 ? 65535 : clusters, f.freeClusters);
}

}  // namespace
}  // namespace zu
