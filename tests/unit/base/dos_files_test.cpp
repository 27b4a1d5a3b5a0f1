// Handles, the DOS refusals (as root too), attributes and file date and time.
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <climits>

#include "platform/host/dos_faults.h"
#include "unit/base/dos_world_fixture.h"

// Drives the DOS file calls on drive C: and checks what they do from both sides: the DOS result,
// and the host file beneath it with its content, mode, attribute text and time stamp. A handle
// comes back as the value of DosCreate or DosOpen, goes through reads, writes and seeks, and ends
// at DosClose; a refusal sets failed and puts the DOS error code in that same value. InitWorld
// starts a fresh world, which frees the handle table and clears a write fault set earlier. Where a
// process limit or a busy program file is needed, a child process supplies it.
extern char** environ;

namespace zu {
namespace {

using DosFiles = DosWorldTest;

// getxattr gives a length and no terminator, so the string is built from that length. A call that
// fails, as it does when the file has no such attribute, gives "(none)", which keeps a missing
// text apart from an empty one.
std::string StoredDosAttribute(const std::string& host) {
    char value[32];
    ssize_t n = getxattr(host.c_str(), "user.DOSATTRIB", value, sizeof value);
    return n < 0 ? "(none)" : std::string(value, static_cast<size_t>(n));
}

TEST_F(DosFiles, ReadsWritesAndSeeksThroughAHandle) {
    uint16_t h = HandleOf(DosCreate("C:\\DATA.BIN", kAttrArchive));
    // DOS keeps handles 0 to 4 for its standard devices, so the first one a file can get is 5.
    EXPECT_GE(h, 5);
    EXPECT_EQ(10, DosWrite(h, "0123456789", 10).value);
    // The distance is given as two words, high then low, and the value that comes back is the low
    // word of the new position.
    DosResult at = DosSeek(h, kSeekFromStart, 0, 4);
    EXPECT_FALSE(at.failed);
    EXPECT_EQ(4, at.value);
    char buffer[16] = {};
    EXPECT_EQ(3, DosRead(h, buffer, 3).value);
    EXPECT_STREQ("456", buffer);
    // The words 0xFFFF and 0xFFFE together are -2: from the current position and from the end, the
    // distance is signed. The seek to 4 and the read of 3 bytes left the position at 7.
    EXPECT_EQ(5, DosSeek(h, kSeekFromCurrent, 0xFFFF, 0xFFFE).value);  // 2 back from 7
    EXPECT_EQ(8, DosSeek(h, kSeekFromEnd, 0xFFFF, 0xFFFE).value);      // 2 before the end
    // Two bytes are left after position 8, so a request for 16 gives a short count and no error.
    EXPECT_EQ(2, DosRead(h, buffer, sizeof buffer).value);
    DosResult end = DosRead(h, buffer, sizeof buffer);  // at the end: 0 bytes, no error
    EXPECT_FALSE(end.failed);
    EXPECT_EQ(0, end.value);

    // Position 6 becomes the new length, so the file keeps its bytes 0 to 5.
    DosSeek(h, kSeekFromStart, 0, 6);
    EXPECT_EQ(0, DosWrite(h, "", 0).value);  // a write of nothing truncates here
    EXPECT_FALSE(DosClose(h).failed);
    EXPECT_EQ("012345", ReadFile(c / "DATA.BIN"));
}

TEST_F(DosFiles, SeeksFromTheStartByTheFullUnsigned32BitPosition) {
    uint16_t h = HandleOf(DosCreate("C:\\BIG.BIN", 0));
    // High word 1 and low word 2 make 65,536 + 2. The file is still empty, so this also seeks past
    // its end; the one byte written there makes it 65,539 bytes long.
    DosResult r = DosSeek(h, kSeekFromStart, 0x0001, 0x0002);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(2, r.value);  // AX: the low half of 65,538
    DosWrite(h, "x", 1);
    DosClose(h);
    EXPECT_EQ(65539u, ReadFile(c / "BIG.BIN").size());
}

TEST_F(DosFiles, CreateTruncatesAnExistingFileUnderItsOwnName) {
    MakeFile("Old.Txt", "old content");
    // OLD.TXT has to match the host's Old.Txt whatever the case; otherwise the listing would show
    // a second file beside it.
    DosClose(HandleOf(DosCreate("C:\\OLD.TXT", kAttrArchive)));
    EXPECT_EQ((std::vector<std::string>{"Old.Txt"}), ListDir(c.path()));
    EXPECT_EQ("", ReadFile(c / "Old.Txt"));
}

TEST_F(DosFiles, InvalidHandlesAreRefused) {
    char buffer[4];
    // This number was valid a moment ago, which tests that closing really withdraws it; 0 and 4
    // are the ends of the range below the first file handle.
    uint16_t closed = HandleOf(DosCreate("C:\\GONE.TXT", 0));
    DosClose(closed);
    for (uint16_t h :
         {static_cast<uint16_t>(0), static_cast<uint16_t>(4), closed, static_cast<uint16_t>(200)}) {
        EXPECT_EQ(kDosInvalidHandle, DosClose(h).value) << h;
        EXPECT_EQ(kDosInvalidHandle, DosRead(h, buffer, 4).value) << h;
        EXPECT_EQ(kDosInvalidHandle, DosWrite(h, buffer, 4).value) << h;
        EXPECT_EQ(kDosInvalidHandle, DosSeek(h, kSeekFromStart, 0, 0).value) << h;
        // A seek that succeeds returns a position in the same field as an error code, so failed is
        // checked as well.
        EXPECT_TRUE(DosSeek(h, kSeekFromStart, 0, 0).failed) << h;
    }
}

TEST_F(DosFiles, TooManyOpenFilesIsError4UntilOneIsClosed) {
    MakeFile("ONE.TXT");
    std::vector<uint16_t> handles;
    DosResult r;
    // The count of 100 ends the loop should the refusal never come; r then holds one more handle
    // and the check after the loop fails.
    while (!(r = DosOpen("C:\\ONE.TXT", kOpenReadOnly)).failed && handles.size() < 100)
        handles.push_back(r.value);
    EXPECT_EQ(kDosTooManyOpenFiles, r.value);
    // A lower bound, so the test does not depend on the exact size of the table.
    EXPECT_GE(handles.size(), 8u);
    DosClose(handles.back());
    // The slot just closed is the one free slot, so the same number must come back. The list
    // therefore still names the open handles, and the loop below closes them.
    EXPECT_EQ(handles.back(), HandleOf(DosOpen("C:\\ONE.TXT", kOpenReadOnly)));
    for (uint16_t h : handles) DosClose(h);
}

TEST_F(DosFiles, AHandleOnlyDoesWhatItWasOpenedFor) {
    MakeFile("FILE.TXT", "abc");
    char buffer[4];
    uint16_t reader = HandleOf(DosOpen("C:\\FILE.TXT", kOpenReadOnly));
    EXPECT_EQ(kDosAccessDenied, DosWrite(reader, "x", 1).value);
    DosClose(reader);
    // 0x41 opens for writing without reading, and without truncating: the one byte written
    // replaces the "a" of "abc" and leaves "bc".
    uint16_t writer = HandleOf(DosOpen("C:\\FILE.TXT", 0x41));
    EXPECT_EQ(kDosAccessDenied, DosRead(writer, buffer, 1).value);
    EXPECT_EQ(1, DosWrite(writer, "X", 1).value);
    DosClose(writer);
    EXPECT_EQ("Xbc", ReadFile(c / "FILE.TXT"));
}

// Each operation on a read-only file, and what it does to it: every write and the
// removal refused, a read and a rename done.
TEST_F(DosFiles, ReadOnlyFilesAreProtectedEvenFromRoot) {
    MakeFile("RO.TXT", "keep");
    MakeReadOnly("RO.TXT");
    // The calls run while the array is being initialised, in the order listed, so the loop after
    // it only compares results already obtained.
    struct Case {
        const char* what;
        DosResult result;
    } cases[] = {
        {"open read/write", DosOpen("C:\\RO.TXT", kOpenReadWrite)},
        {"open write only", DosOpen("C:\\RO.TXT", 0x41)},
        {"create", DosCreate("C:\\RO.TXT", 0)},
        {"delete", DosDelete("C:\\RO.TXT")},
    };
    for (const Case& k : cases) {
        EXPECT_TRUE(k.result.failed) << k.what;
        EXPECT_EQ(kDosAccessDenied, k.result.value) << k.what;
    }
    EXPECT_EQ("keep", ReadFile(c / "RO.TXT"));
    DosResult reader = DosOpen("C:\\RO.TXT", kOpenReadOnly);
    EXPECT_FALSE(reader.failed);
    DosClose(reader.value);
    // A rename is no write to the file: DOS renames it, and it stays read-only.
    EXPECT_FALSE(DosRename("C:\\RO.TXT", "C:\\NEW.TXT").failed);
    EXPECT_EQ("keep", ReadFile(c / "NEW.TXT"));
    EXPECT_FALSE(FileExists(c / "RO.TXT"));
    // The refusal under the new name shows that the read-only state moved with the file.
    EXPECT_EQ(kDosAccessDenied, DosDelete("C:\\NEW.TXT").value);
}

TEST_F(DosFiles, DirectoriesAndExistingTargetsAreRefused) {
    MakeDirs(c / "DIR");
    MakeFile("A.TXT", "a");
    MakeFile("B.TXT", "b");
    EXPECT_EQ(kDosAccessDenied, DosCreate("C:\\DIR", 0).value);
    EXPECT_EQ(kDosAccessDenied, DosOpen("C:\\DIR", kOpenReadOnly).value);
    EXPECT_EQ(kDosAccessDenied, DosDelete("C:\\DIR").value);
    // b.txt names the existing B.TXT in another case, so the rename must be refused rather than
    // replace that file; its content is checked below.
    EXPECT_EQ(kDosAccessDenied, DosRename("C:\\A.TXT", "C:\\b.txt").value);
    EXPECT_EQ(kDosFileNotFound, DosRename("C:\\NONE.TXT", "C:\\C.TXT").value);
    EXPECT_EQ(kDosPathNotFound, DosRename("C:\\A.TXT", "C:\\NODIR\\C.TXT").value);
    EXPECT_EQ(kDosNotSameDevice, DosRename("C:\\A.TXT", "D:\\A.TXT").value);
    EXPECT_EQ("b", ReadFile(c / "B.TXT"));

    // The source is found whatever its case, while the new name is stored exactly as it was given.
    EXPECT_FALSE(DosRename("C:\\a.txt", "C:\\DIR\\Moved.Txt").failed);
    EXPECT_EQ("a", ReadFile(c / "DIR/Moved.Txt"));
    EXPECT_FALSE(DosDelete("C:\\b.TXT").failed);
    EXPECT_FALSE(FileExists(c / "B.TXT"));
}

TEST_F(DosFiles, AttributesComeFromTheModeAndTheDosAttributeText) {
    MakeDirs(c / "DIR");
    MakeFile("PLAIN.TXT");
    MakeFile("RO.TXT");
    MakeReadOnly("RO.TXT");
    MakeFile("HIDDEN.SYS");
    // Hidden is 0x2 and system 0x4, so the text "0x6" stands for both. The length of 3 leaves out
    // the terminator.
    ASSERT_EQ(0, setxattr((c / "HIDDEN.SYS").c_str(), "user.DOSATTRIB", "0x6", 3, 0));
    struct Case {
        const char* path;
        uint16_t attributes;
    } cases[] = {
        {"C:\\PLAIN.TXT", kAttrArchive},
        {"C:\\RO.TXT", kAttrArchive | kAttrReadOnly},
        {"C:\\HIDDEN.SYS", kAttrArchive | kAttrHidden | kAttrSystem},
        {"C:\\DIR", kAttrDirectory},
    };
    // Read-only comes from the host mode, hidden and system from the text. Archive is reported for
    // the three files though nothing stored it, and not for the directory.
    for (const Case& k : cases) {
        DosResult r = DosGetAttributes(k.path);
        EXPECT_FALSE(r.failed) << k.path;
        EXPECT_EQ(k.attributes, r.value) << k.path;
    }
    EXPECT_EQ(kDosFileNotFound, DosGetAttributes("C:\\NONE").value);
}

TEST_F(DosFiles, SettingAttributesWritesTheModeAndTheDosAttributeText) {
    MakeFile("F.TXT");
    const std::string host = c / "F.TXT";
    EXPECT_FALSE(DosSetAttributes("C:\\f.txt", kAttrReadOnly | kAttrHidden | kAttrSystem).failed);
    struct stat st;
    ASSERT_EQ(0, stat(host.c_str(), &st));
    // Read-only clears the write bits of owner, group and others alike.
    EXPECT_EQ(0, st.st_mode & 0222);
    // The text holds hidden and system alone, 0x2 + 0x4. Read-only lives in the mode, and archive
    // is reported below although the call did not ask for it.
    EXPECT_EQ("0x6", StoredDosAttribute(host));
    EXPECT_EQ(kAttrArchive | kAttrReadOnly | kAttrHidden | kAttrSystem, DosGetAttributes("C:\\F.TXT").value);

    // A call replaces the whole set rather than adding to it: system goes, and the text falls from
    // 0x6 to 0x2.
    EXPECT_FALSE(DosSetAttributes("C:\\F.TXT", kAttrHidden).failed);
    EXPECT_EQ("0x2", StoredDosAttribute(host));
    // With neither hidden nor system left, the text is removed from the file, not stored as zero.
    EXPECT_FALSE(DosSetAttributes("C:\\F.TXT", 0).failed);
    ASSERT_EQ(0, stat(host.c_str(), &st));
    EXPECT_NE(0, st.st_mode & S_IWUSR);
    EXPECT_EQ("(none)", StoredDosAttribute(host));
    EXPECT_FALSE(DosDelete("C:\\F.TXT").failed);  // writable again, so it goes

    MakeFile("G.TXT");
    // Directory and volume are not attributes a call may give to a file; both refusals must leave
    // G.TXT as it was.
    EXPECT_EQ(kDosAccessDenied, DosSetAttributes("C:\\G.TXT", kAttrDirectory).value);
    EXPECT_EQ(kDosAccessDenied, DosSetAttributes("C:\\G.TXT", kAttrVolume).value);
    EXPECT_EQ(kAttrArchive, DosGetAttributes("C:\\G.TXT").value);
}

// Without root, the attribute text of a file without its write bit cannot change: a file
// already read-only still takes hidden and system, and gives them up, staying read-only.
TEST_F(DosFiles, AReadOnlyFileTakesAndDropsHiddenAndSystemAndStaysReadOnly) {
    MakeFile("R.TXT");
    MakeReadOnly("R.TXT");
    const std::string host = c / "R.TXT";
    EXPECT_FALSE(DosSetAttributes("C:\\R.TXT", kAttrReadOnly | kAttrSystem).failed);
    EXPECT_EQ("0x4", StoredDosAttribute(host));
    EXPECT_EQ(kAttrArchive | kAttrReadOnly | kAttrSystem, DosGetAttributes("C:\\R.TXT").value);
    EXPECT_FALSE(DosSetAttributes("C:\\R.TXT", kAttrReadOnly).failed);
    EXPECT_EQ("(none)", StoredDosAttribute(host));
    struct stat st;
    ASSERT_EQ(0, stat(host.c_str(), &st));
    // The exact mode is compared, so a write bit left behind by the change of the text would show.
    EXPECT_EQ(0444, st.st_mode & 0777);
}

TEST_F(DosFiles, CreateGivesTheFileTheAttributesAskedForButAWritableHandle) {
    // The read-only attribute applies to later opens; the handle from the create itself must still
    // write.
    uint16_t h = HandleOf(DosCreate("C:\\NEW.TXT", kAttrReadOnly | kAttrHidden | kAttrArchive));
    EXPECT_EQ(3, DosWrite(h, "abc", 3).value);
    DosClose(h);
    EXPECT_EQ("abc", ReadFile(c / "NEW.TXT"));
    EXPECT_EQ(kAttrArchive | kAttrReadOnly | kAttrHidden, DosGetAttributes("C:\\NEW.TXT").value);
}

// Hours start at bit 11, minutes at bit 5, and the low five bits count two-second steps: 23:59:58
// is 47104 + 1888 + 29 = 49021. An odd second is rounded down, so the cases below use even ones.
uint16_t DosTime(int hour, int minute, int second) {
    return static_cast<uint16_t>(hour * 2048 + minute * 32 + second / 2);
}
// Years count from 1980, and month and day from 1: 1994-03-15 is 14 * 512 + 3 * 32 + 15 = 7279.
// The earliest date, 1980-01-01, is 33 and not 0.
uint16_t DosDate(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
}

TEST_F(DosFiles, DateAndTimeRoundTripAsLocalTime) {
    struct Case {
        uint16_t time, date;
        const char* stamp;
    } cases[] = {
        {DosTime(1, 54, 0), DosDate(1994, 3, 15), "1994-03-15 01:54:00"},
        {DosTime(23, 59, 58), DosDate(2024, 7, 31), "2024-07-31 23:59:58"},
        {DosTime(0, 0, 0), DosDate(1980, 1, 1), "1980-01-01 00:00:00"},
    };
    for (const Case& k : cases) {
        // Each case creates the same file again, so it must replace the stamp left by the case
        // before.
        uint16_t h = HandleOf(DosCreate("C:\\STAMP.TXT", 0));
        EXPECT_FALSE(DosSetFileDateTime(h, k.time, k.date).failed);
        DosWrite(h, "written after the stamp", 23);  // the stamp still holds at close, as in DOS
        DosClose(h);
        EXPECT_EQ(k.stamp, FileStamp(c / "STAMP.TXT"));
        // A second handle reads the stamp back, so the values must come from the file and not from
        // something kept with the first handle.
        h = HandleOf(DosOpen("C:\\STAMP.TXT", kOpenReadOnly));
        uint16_t time = 0, date = 0;
        EXPECT_FALSE(DosGetFileDateTime(h, &time, &date).failed);
        EXPECT_EQ(k.time, time) << k.stamp;
        EXPECT_EQ(k.date, date) << k.stamp;
        DosClose(h);
    }
}

// The host file descriptors this process holds.
int OpenHostDescriptors() {
    // The count includes the "." and ".." entries and the descriptor opendir itself uses. These
    // are the same on each call, so two counts can be compared, but one alone is not the number of
    // open files.
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    while (readdir(dir) != nullptr) count++;
    closedir(dir);
    return count;
}

// Opens the file until the handle table is full: the handles given.
std::vector<uint16_t> FillHandleTable(const char* path) {
    // The handles stay open and are the caller's to close. The limit of 100 ends the loop if the
    // table never fills, and the check after it then fails.
    std::vector<uint16_t> handles;
    DosResult r;
    while (!(r = DosOpen(path, kOpenReadOnly)).failed && handles.size() < 100) handles.push_back(r.value);
    EXPECT_EQ(kDosTooManyOpenFiles, r.value);
    return handles;
}

// A fresh world takes back what the last one left open, as DOS does at a program's end:
// each handle is closed (its host file too, a date and time it was given set), and the
// whole table is free again.
TEST_F(DosFiles, AFreshWorldClosesEveryHandleLeftOpen) {
    MakeFile("ONE.TXT");
    // Counted before the test opens its first handle, so the count after InitWorld must come back
    // to exactly this.
    int descriptors = OpenHostDescriptors();
    uint16_t stamped = HandleOf(DosCreate("C:\\STAMP.TXT", 0));
    EXPECT_FALSE(DosSetFileDateTime(stamped, DosTime(1, 54, 0), DosDate(1994, 3, 15)).failed);
    // The stamped file already holds one slot, so this fills the rest. With stamped added, the
    // list has one entry for each slot that files can use, which the size comparison at the end
    // relies on.
    std::vector<uint16_t> leaked = FillHandleTable("C:\\ONE.TXT");
    leaked.push_back(stamped);
    InitWorld();
    EXPECT_EQ(descriptors, OpenHostDescriptors());
    // No DosClose was called for this file, so the stamp must have survived the close that
    // InitWorld does.
    EXPECT_EQ("1994-03-15 01:54:00", FileStamp(c / "STAMP.TXT"));
    char byte;
    // This must come before the table is filled again, since the new handles may reuse these
    // numbers.
    for (uint16_t h : leaked) EXPECT_EQ(kDosInvalidHandle, DosRead(h, &byte, 1).value) << h;
    std::vector<uint16_t> fresh = FillHandleTable("C:\\ONE.TXT");
    EXPECT_EQ(leaked.size(), fresh.size()) << "the whole table is free again";
    for (uint16_t h : fresh) DosClose(h);
}

// A write fault set for a test hits the nth write from then on and is reported as DOS
// reports it: a full disk or a size limit as a short count, an I/O error as a write fault.
TEST_F(DosFiles, AWriteFaultHitsTheNthWriteAndIsReportedTheDosWay) {
    // written is how many bytes of the faulted write still reach the file, whatever is reported.
    // In the I/O error case three B's are in the content although the write fails, while a full
    // disk reports its 2 bytes as a short count. An errno of 0 cuts the write short with no host
    // error behind it.
    struct Case {
        const char* what;
        int hostErrno;
        uint16_t written;
        // When set, the writes after the faulted one fail too and add nothing: "disk stays full"
        // takes one B, then CC gives 0 and the content ends at AAAAB.
        bool lasting;
        DosResult second;  // the faulted write of "BBBBBB"
        DosResult third;   // the write of "CC" after it
        const char* content;
    } cases[] = {
        {"full disk", ENOSPC, 2, false, {false, 2}, {false, 2}, "AAAABBCC"},
        {"file-size limit, nothing written", EFBIG, 0, false, {false, 0}, {false, 2}, "AAAACC"},
        {"I/O error", EIO, 3, false, {true, kDosWriteFault}, {false, 2}, "AAAABBBCC"},
        {"plain short count", 0, 5, false, {false, 5}, {false, 2}, "AAAABBBBBCC"},
        {"disk stays full", ENOSPC, 1, true, {false, 1}, {false, 0}, "AAAAB"},
        {"lasting I/O error", EIO, 0, true, {true, kDosWriteFault}, {true, kDosWriteFault}, "AAAA"},
    };
    for (const Case& k : cases) {
        // A lasting fault from the case before would otherwise still be in force.
        InitWorld();
        uint16_t h = HandleOf(DosCreate("C:\\OUT.BIN", 0));
        // Counting starts here, so AAAA is the first write and passes, and BBBBBB is the second
        // and takes the fault.
        DosWorldSetWriteFault(2, k.hostErrno, k.written, k.lasting);
        DosResult first = DosWrite(h, "AAAA", 4);
        DosResult second = DosWrite(h, "BBBBBB", 6);
        DosResult third = DosWrite(h, "CC", 2);
        DosClose(h);
        EXPECT_EQ(false, first.failed) << k.what;
        EXPECT_EQ(4, first.value) << k.what;
        EXPECT_EQ(k.second.failed, second.failed) << k.what;
        EXPECT_EQ(k.second.value, second.value) << k.what;
        EXPECT_EQ(k.third.failed, third.failed) << k.what;
        EXPECT_EQ(k.third.value, third.value) << k.what;
        EXPECT_EQ(k.content, ReadFile(c / "OUT.BIN")) << k.what;
    }
}

TEST_F(DosFiles, AFreshWorldAndNthZeroTurnAWriteFaultOff) {
    // Two ways to clear the fault, each tried after a lasting one set to hit the very next write,
    // so a fault still in force would show at the first write.
    for (bool byInit : {true, false}) {
        DosWorldSetWriteFault(1, EIO, 0, true);
        if (byInit)
            InitWorld();
        else
            DosWorldSetWriteFault(0, 0, 0, false);
        uint16_t h = HandleOf(DosCreate("C:\\OUT.BIN", 0));
        EXPECT_EQ(4, DosWrite(h, "AAAA", 4).value) << byInit;
        EXPECT_FALSE(DosWrite(h, "BB", 2).failed) << byInit;
        DosClose(h);
        EXPECT_EQ("AAAABB", ReadFile(c / "OUT.BIN")) << byInit;
    }
}

// A real file-size limit: the write that reaches it is cut short and the next one writes
// nothing, both reported as short counts; the process is not ended by SIGXFSZ. Run in a
// child so that the limit and the signal disposition stay there.
TEST_F(DosFiles, AHostFileSizeLimitIsAShortCountNotAKilledProcess) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of SIGXFSZ ends the process. It is put back before InitWorld, so a
        // disposition inherited from the test runner cannot hide a missing protection, and one
        // that InitWorld sets is not undone.
        signal(SIGXFSZ, SIG_DFL);
        InitWorld();
        // Soft and hard limit are both 6 bytes: of the ten bytes the first write puts down six,
        // and the second has no room left.
        struct rlimit limit = {6, 6};
        setrlimit(RLIMIT_FSIZE, &limit);
        DosResult h = DosCreate("C:\\BIG.BIN", 0);
        DosResult cut = DosWrite(h.value, "0123456789", 10);
        DosResult none = DosWrite(h.value, "ab", 2);
        bool right = !h.failed && !cut.failed && cut.value == 6 && !none.failed && none.value == 0;
        // A failed expectation in the child would not reach the parent, so the verdict travels as
        // the exit status. _exit leaves without running the exit handlers inherited from the test
        // program.
        _exit(right ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the writes were not reported as short counts";
    EXPECT_EQ("012345", ReadFile(c / "BIG.BIN"));
}

// A copy of a host program, started so that Linux holds its file busy.
class RunningProgram {
public:
    explicit RunningProgram(const std::string& path) {
        // The copy lies in the test's own folder, so DOS calls can reach it through drive C:.
        CopyFile("/bin/sleep", path);
        chmod(path.c_str(), 0755);
        // The program sleeps for 30 seconds, which limits its life even if the destructor never
        // runs.
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("30"), nullptr};
        if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
        // posix_spawn returns once the program has replaced the child.
    }
    ~RunningProgram() {
        // The guard matters: kill with a pid of -1 would signal every process this one is allowed
        // to signal.
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        // Collects the killed child, so no zombie stays behind and the program has ended before
        // the destructor returns.
        waitpid(pid_, nullptr, 0);
    }
    bool started() const { return pid_ > 0; }

private:
    // -1 means that no program is running.
    pid_t pid_ = -1;
};

TEST_F(DosFiles, ARunningProgramsFileOpensForReadingAndRefusesWrites) {
    MakeDirs(c / "RUN");
    RunningProgram program(c / "RUN/sleeper");
    ASSERT_TRUE(program.started());
    // Linux refuses to open the file of a running program for writing. The DOS open succeeds all
    // the same, and the refusal comes at the first write instead.
    uint16_t h = HandleOf(DosOpen("C:\\RUN\\SLEEPER", kOpenReadWrite));
    char magic[4];
    EXPECT_EQ(4, DosRead(h, magic, 4).value);
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // of ELF is one.
    EXPECT_EQ(std::string("\x7f"
                          "ELF",
                          4),
              std::string(magic, 4));
    DosResult write = DosWrite(h, "x", 1);
    EXPECT_TRUE(write.failed);
    EXPECT_EQ(kDosAccessDenied, write.value);
    DosClose(h);
    // A create would empty the file, so it is refused outright; the comparison with the source
    // program shows that neither attempt changed a byte.
    EXPECT_EQ(kDosAccessDenied, DosCreate("C:\\RUN\\SLEEPER", 0).value);
    EXPECT_EQ(ReadFile("/bin/sleep"), ReadFile(c / "RUN/sleeper"));
}

}  // namespace
}  // namespace zu
