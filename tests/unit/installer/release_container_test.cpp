// The release file's directory block read back at start-up, its three checks, and the
// handle operations underneath.
#include <errno.h>
#include <sys/stat.h>

#include <functional>

#include "fake_release.h"
#include "platform/dos.h"
#include "platform/host/dos_faults.h"

namespace {

using fake::DosWorldTest;

// The twenty names the directory block has to give back, in entry order: entry k is kNames[k - 1],
// so QV.EXE is entry 1 and QVHELP.IDX entry 20. The round-trip test compares by position, so a
// name added or moved here shifts what is expected of the entries after it.
const std::vector<std::string> kNames = {
    "QV.EXE",     "ROROVE.EXE",  "QV01.154",    "QV02.154",    "QV03.154",    "QV04.154",     "QV05.154",
    "X00.EXE",    "MCFILES.ZIP", "MCFILES.LST", "PCFILES.ZIP", "PCFILES.LST", "USA-EAST.COS", "QV-USA.TXT",
    "QV-EUR.TXT", "QV-AUS.TXT",  "QV-LIC.TXT",  "QVNET.239",   "QVHELP.TXT",  "QVHELP.IDX"};

// Sizes that differ between neighbours, so that a reader which mixes up two entries is noticed:
// entry 1 gets 37, entry 2 gets 74 and entry 3 gets 111 % 101 = 10. As 101 is prime, the formula
// gives no zero for entry numbers below 101.
std::vector<int32_t> SmallSizes() {
    std::vector<int32_t> sizes;
    for (int k = 1; k <= kEntryCount; k++) sizes.push_back(k * 37 % 101);  // small, none empty but entry 5
    // Index 4 is entry 5. The formula would give it 185 % 101 = 84; the zero puts an empty entry
    // in the middle of the directory.
    sizes[4] = 0;
    return sizes;
}

using ReleaseDirectoryTest = DosWorldTest;

// Packs a release from known parts, loads it, and compares what the accessors answer with the
// parts it was packed from.
TEST_F(ReleaseDirectoryTest, RoundTripGivesTotalSizesOffsetsKeysAndNames) {
    std::vector<uint8_t> stub = fake::FakeStub();
    std::vector<std::string> entries = fake::EntriesOfSizes(SmallSizes());
    fake::Directory directory = fake::WellFormed(entries);
    std::string file = fake::Pack(stub, directory, entries);
    Load(file);

    // The stored total is the length of the whole file, stub and block included, not the sum of
    // the entry sizes.
    EXPECT_EQ(DirectoryTotal(), static_cast<int32_t>(file.size()));
    EXPECT_EQ(EntryOffset(1), kFirstEntryOffset);
    for (int k = 1; k <= kEntryCount; k++) {
        SCOPED_TRACE(k);
        // The accessors count entries from 1, while the vectors of the fake directory count from
        // 0.
        EXPECT_EQ(EntrySize(k), directory.sizes[k - 1]);
        EXPECT_EQ(EntryOffset(k), directory.offsets[k - 1]);
        // An entry's key is a byte of the stub at a position of its own, so the expected value
        // comes from the stub and not from the directory.
        EXPECT_EQ(EntryKey(k), stub[kEntryKeyPositions[k - 1]]);
        Text name = EntryName(k);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name.chars), name.length), kNames[k - 1]);
    }
    // The stub part stays as read; the block is unmasked in place.
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), ImageBuffer));
    // The names begin kDirectoryNames bytes into the block, which follows the stub in the buffer.
    // Finding the bytes of EntryNames[0] there shows that the buffer itself now holds the readable
    // form.
    for (int j = 0; j < kNameSlotBytes; j++)
        EXPECT_EQ(ImageBuffer[kStubBytes + kDirectoryNames + j], EntryNames[0][j]);
}

// Loading compares the total with the file's size but does not judge single entries, so a negative
// size or an offset far past the end comes back exactly as stored. A successful load therefore
// says nothing about whether a given entry lies inside the file.
TEST_F(ReleaseDirectoryTest, AlteredSizesAndOffsetsPassWhenTheTotalIsIntact) {
    std::vector<std::string> entries = fake::EntriesOfSizes(SmallSizes());
    fake::Directory directory = fake::WellFormed(entries);
    directory.sizes[2] = -5;
    directory.sizes[6] = INT32_MAX;
    directory.offsets[9] = -1;
    directory.offsets[19] = 0x7FFF0000;
    Load(fake::Pack(fake::FakeStub(), directory, entries));

    EXPECT_EQ(EntrySize(3), -5);
    EXPECT_EQ(EntrySize(7), INT32_MAX);
    EXPECT_EQ(EntryOffset(10), -1);
    EXPECT_EQ(EntryOffset(20), 0x7FFF0000);
}

// One start-up check: how the file on disk differs from a good release, whether it is
// opened at all, and the size the directory search reports.
struct StartUpCase {
    // Also the suffix of the generated test's name, so it may hold letters, digits and underscores
    // but no blanks.
    const char* name;
    // Makes the file's content from a good release; an empty result means that no file is written.
    std::function<std::string(const std::string& good)> fileOnDisk;
    bool open;
    int sizeFromSearchDelta;  // added to the file's real size
    // Searched for as a regular expression in what the ending process writes to stderr.
    const char* line;
};
// GoogleTest picks this up by its name and argument type and prints the case's name in place of a
// dump of its bytes.
void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }

class StartUpCheckTest : public DosWorldTest, public ::testing::WithParamInterface<StartUpCase> {};

// The file, the handle and the reported size are prepared in the parent; the load itself runs in
// the child process of EXPECT_EXIT, because a failed check ends the program instead of returning.
TEST_P(StartUpCheckTest, EndsWithItsLineAndCode200) {
    const StartUpCase& c = GetParam();
    std::vector<std::string> entries = fake::EntriesOfSizes(SmallSizes());
    std::string good = fake::Pack(fake::FakeStub(), fake::WellFormed(entries), entries);
    std::string file = c.fileOnDisk(good);
    // For the Missing case nothing is written, so the open below fails and ReleaseHandle receives
    // a negative error code.
    if (!file.empty()) zu::WriteFile(Host("ZU-154.EXE"), file);
    if (c.open) ReleaseHandle = HandleOpen(MakeText(fake::kReleaseName));
    int32_t size = static_cast<int32_t>(file.size()) + c.sizeFromSearchDelta;

    // ShowScreenAtExit has to come before the load, which does not return in these cases.
    EXPECT_EXIT(
        {
            fake::ShowScreenAtExit();
            LoadReleaseDirectory(size);
        },
        ::testing::ExitedWithCode(kExitFatal), c.line);
}

// For the cases where the file is good and the fault lies in the handle or in the reported size.
std::string Unchanged(const std::string& good) { return good; }

// The cases follow the three checks: a usable handle, a file long enough to hold the stub and the
// whole block, and a total that agrees with the size. A file of kFirstEntryOffset - 1 bytes still
// counts as empty; one byte too many or too few at the far end makes it invalid.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpCheckTest,
    ::testing::Values(
        StartUpCase{"NeverOpened", Unchanged, false, 0, "Unable to open release file"},
        StartUpCase{"Missing", [](const std::string&) { return std::string(); }, true, 0,
                    "Unable to open release file"},
        StartUpCase{"BareStub",
                    [](const std::string&) {
                        std::vector<uint8_t> stub = fake::FakeStub();
                        return std::string(stub.begin(), stub.end());
                    },
                    true, 0, "Release file empty"},
        StartUpCase{"OneByteShortOfTheBlock",
                    [](const std::string& good) { return good.substr(0, kFirstEntryOffset - 1); }, true, 0,
                    "Release file empty"},
        StartUpCase{"ByteAppended", [](const std::string& good) { return good + 'x'; }, true, 0,
                    "Release file invalid"},
        StartUpCase{"ByteCutOff", [](const std::string& good) { return good.substr(0, good.size() - 1); },
                    true, 0, "Release file invalid"},
        StartUpCase{"SearchReportsAnotherSize", Unchanged, true, 1, "Release file invalid"}),
    [](const ::testing::TestParamInfo<StartUpCase>& info) { return std::string(info.param.name); });

// A failed check would end the program, so reaching the search of the screen already shows that
// the load returned.
TEST_F(ReleaseDirectoryTest, AGoodReleasePassesTheChecks) {
    std::vector<std::string> entries = fake::EntriesOfSizes(SmallSizes());
    Load(fake::Pack(fake::FakeStub(), fake::WellFormed(entries), entries));
    EXPECT_EQ(fake::ScreenText().find("Release"), std::string::npos);
}

// The release file is only read: a read-only copy, as any CD gives, opens and loads.
TEST_F(ReleaseDirectoryTest, AReadOnlyReleasePassesTheChecks) {
    std::vector<std::string> entries = fake::EntriesOfSizes(SmallSizes());
    fake::Directory directory = fake::WellFormed(entries);
    zu::WriteFile(Host("ZU-154.EXE"), fake::Pack(fake::FakeStub(), directory, entries));
    chmod(Host("ZU-154.EXE").c_str(), 0444);
    ReleaseHandle = HandleOpen(MakeText(fake::kReleaseName));
    // An assertion and not an expectation: with a negative handle the load below would end the
    // whole test program.
    ASSERT_GE(ReleaseHandle, 0);
    LoadReleaseDirectory(directory.total);
    EXPECT_EQ(DirectoryTotal(), directory.total);
    EXPECT_EQ(EntryOffset(20), directory.offsets[19]);
    EXPECT_EQ(fake::ScreenText().find("Release"), std::string::npos);
}

// ---- The handle operations ------------------------------------------------------------

using DosHandleTest = DosWorldTest;

// Handles are zero or more, so an error is returned negated to tell the two apart: DOS error 2,
// file not found, becomes -2, and 3, path not found, becomes -3.
TEST_F(DosHandleTest, OpenOfAMissingFileGivesTheNegatedDosError) {
    EXPECT_EQ(HandleOpen(MakeText("C:\\NONE.DAT")), -static_cast<int16_t>(kDosFileNotFound));
    EXPECT_EQ(HandleCreate(MakeText("C:\\NOSUCH\\NEW.DAT")), -static_cast<int16_t>(kDosPathNotFound));
}

// The old file is far longer than the three new bytes, so any remainder of it would show in the
// content read back.
TEST_F(DosHandleTest, CreateTruncatesAndGivesTheArchiveAttribute) {
    zu::WriteFile(Host("OLD.DAT"), std::string(5000, 'o'));
    int16_t handle = HandleCreate(MakeText("C:\\OLD.DAT"));
    ASSERT_GE(handle, 0);
    EXPECT_EQ(HandleWrite(handle, 3, "new"), 3);
    HandleClose(handle);
    EXPECT_EQ(zu::ReadFile(Host("OLD.DAT")), "new");
    DosResult attributes = DosGetAttributes("C:\\OLD.DAT");
    ASSERT_FALSE(attributes.failed);
    EXPECT_TRUE(attributes.value & kAttrArchive);
}

// DOS takes a position as two 16-bit halves. 65535 fills the low half, 65536 is 1 in the high half
// and 0 in the low one, and a seek that lost the high half would read from the start of the file
// instead. 69996 leaves exactly the last four of the 70000 bytes, so the read after the loop finds
// the end and gives 0.
TEST_F(DosHandleTest, SeekUsesBothHalvesOfThePosition) {
    std::string content = fake::EntryContent(3, 70000);
    zu::WriteFile(Host("BIG.DAT"), content);
    int16_t handle = HandleOpen(MakeText("C:\\BIG.DAT"));
    ASSERT_GE(handle, 0);
    uint8_t bytes[4] = {};
    for (int32_t position : {0, 65535, 65536, 69996}) {
        SCOPED_TRACE(position);
        HandleSeek(handle, position);
        EXPECT_EQ(HandleRead(handle, 4, bytes), 4);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), content.substr(position, 4));
    }
    EXPECT_EQ(HandleRead(handle, 4, bytes), 0);  // at the end
    HandleClose(handle);
}

// HandleOpen reads only, so a read-only file opens and a write through it is refused;
// HandleOpenReadWrite asks for writing too and is refused the read-only file.
TEST_F(DosHandleTest, OpenReadsOnlyAndOpenReadWriteIsRefusedAReadOnlyFile) {
    zu::WriteFile(Host("CD.DAT"), "from a CD");
    chmod(Host("CD.DAT").c_str(), 0444);
    int16_t handle = HandleOpen(MakeText("C:\\CD.DAT"));
    ASSERT_GE(handle, 0);
    uint8_t bytes[9] = {};
    EXPECT_EQ(HandleRead(handle, 9, bytes), 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 9), "from a CD");
    EXPECT_EQ(HandleWrite(handle, 1, "x"), kDosAccessDenied);
    HandleClose(handle);
    EXPECT_EQ(zu::ReadFile(Host("CD.DAT")), "from a CD");
    EXPECT_EQ(HandleOpenReadWrite(MakeText("C:\\CD.DAT")), -static_cast<int16_t>(kDosAccessDenied));
    // Write permission has to be back before the second HandleOpenReadWrite, which is expected to
    // succeed.
    chmod(Host("CD.DAT").c_str(), 0644);
    handle = HandleOpenReadWrite(MakeText("C:\\CD.DAT"));
    ASSERT_GE(handle, 0);
    // Opening for writing neither truncates nor moves to the end: one byte written at position 0
    // replaces the small f and leaves the other eight.
    EXPECT_EQ(HandleWrite(handle, 1, "F"), 1);
    HandleClose(handle);
    EXPECT_EQ(zu::ReadFile(Host("CD.DAT")), "From a CD");
}

// A write counts only when DOS wrote every byte asked for: a failure and the short count
// DOS gives for a full disk or a size limit are both false.
TEST_F(DosHandleTest, WriteAllIsTrueOnlyWhenEveryByteIsWritten) {
    // The middle three fields go to the fault hook as they are; wrote is the answer expected for a
    // write of eight bytes.
    struct Case {
        const char* what;
        int nth;  // 0: no fault
        int hostErrno;
        uint16_t written;
        bool wrote;
    };
    const Case cases[] = {
        {"no fault", 0, 0, 0, true},
        {"full disk", 1, ENOSPC, 0, false},
        {"full disk partway", 1, ENOSPC, 3, false},
        {"size limit", 1, EFBIG, 5, false},
        {"I/O error", 1, EIO, 0, false},
        {"short count", 1, 0, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int16_t handle = HandleCreate(MakeText("C:\\OUT.DAT"));
        ASSERT_GE(handle, 0);
        // Set after the create and just before the write, so that the first write counted is the
        // one under test.
        DosWorldSetWriteFault(c.nth, c.hostErrno, c.written, false);
        EXPECT_EQ(HandleWriteAll(handle, 8, "12345678"), c.wrote);
        HandleClose(handle);
        // The hook is state shared by the process, so it is cleared before the next case creates
        // its file.
        DosWorldSetWriteFault(0, 0, 0, false);
    }
    const int16_t kNotAHandle = -5;
    EXPECT_FALSE(HandleWriteAll(kNotAHandle, 1, "x"));
    int16_t handle = HandleCreate(MakeText("C:\\OUT.DAT"));
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(HandleWriteAll(handle, 0, ""));  // sets the end of the file
    HandleClose(handle);
}

// Unlike the open calls, read and write return the error code positive, in the same range as a
// byte count. A caller that must know whether its data arrived compares the result with the count
// it asked for, as HandleWriteAll does.
TEST_F(DosHandleTest, AFailedReadOrWriteGivesTheErrorCodeUnchanged) {
    uint8_t byte = 0;
    const int16_t kNotAHandle = -5;
    EXPECT_EQ(HandleRead(kNotAHandle, 1, &byte), kDosInvalidHandle);
    EXPECT_EQ(HandleWrite(kNotAHandle, 1, &byte), kDosInvalidHandle);
}

}  // namespace
