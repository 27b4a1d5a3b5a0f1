// Unpacking entries: content, chunk passes, the progress bar, the fixed date and time,
// existing files, and directory blocks whose sizes or offsets are damaged.
#include <errno.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "container/entry_extraction.h"
#include "fake_release.h"
#include "platform/dos.h"
#include "platform/host/dos_faults.h"
#include "platform/pc.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"
#include "screens/config_export.h"

namespace {

const uint8_t kBarBackdrop = 0x1E;  // what the bar row holds before the extraction
// The entry sizes of release 1.54, which the sample release has too.
const std::vector<int32_t> kReleaseSizes = {5824,  42592, 99456, 10706, 919542, 42832, 227643,
                                            16607, 76901, 3933,  531,   124,    28551, 10799,
                                            21480, 14251, 8899,  27771, 456371, 1792};
const char* const kInstallStampText = "1993-08-26 08:00:00";

class ExtractionTest : public fake::DosWorldTest {
protected:
    std::vector<uint8_t> stub = fake::FakeStub();
    std::vector<std::string> entries;
    std::string file;

    // Packs entries of these sizes (the directory altered by alter, when given) and loads it.
    void PackAndLoad(const std::vector<int32_t>& sizes,
                     const std::function<void(fake::Directory&)>& alter = nullptr) {
        entries = fake::EntriesOfSizes(sizes);
        fake::Directory directory = fake::WellFormed(entries);
        if (alter) alter(directory);
        file = fake::Pack(stub, directory, entries);
        Load(file);
        PaintBarRow();
    }
    static std::vector<int32_t> Sizes(std::initializer_list<std::pair<int, int32_t>> changes) {
        std::vector<int32_t> sizes(kEntryCount, 10);
        for (auto& change : changes) sizes[change.first - 1] = change.second;
        return sizes;
    }
    void PaintBarRow() {
        for (int column = 0; column < 80; column++)
            PcPokeVideo(VideoSegment, static_cast<uint16_t>(kProgressRow * kBytesPerRow + column * 2 + 1),
                        kBarBackdrop);
    }
    // The attribute of cell i of the bar (0 to 56; 57 is the cell right of it).
    uint8_t BarCell(int i) const {
        return PcPeekVideo(
            VideoSegment, static_cast<uint16_t>(kProgressRow * kBytesPerRow + (kProgressColumn + i) * 2 + 1));
    }
    int InverseCells() const {
        int count = 0;
        for (int i = 0; i < 80 - kProgressColumn; i++)
            if (BarCell(i) == StyleToAttribute(StyleInverse)) count++;
        return count;
    }
    // All 20 entries, and QV.EXE given its name, as the installation does.
    void ExtractAll() {
        for (int k = 1; k <= kEntryCount; k++) ExtractEntry(k);
        PlaceInstallationMark();
    }
    std::string Output(int k) const {
        Text name = EntryName(k);
        return zu::ReadFile(Host(std::string(reinterpret_cast<const char*>(name.chars), name.length)));
    }
    std::string OutputPath(int k) const {
        Text name = EntryName(k);
        return Host(std::string(reinterpret_cast<const char*>(name.chars), name.length));
    }
    // Bytes of the release file from offset, unscrambled with entry k's key.
    std::string Unscrambled(int k, size_t offset, size_t count = std::string::npos) const {
        std::string bytes = file.substr(offset, count);
        for (char& c : bytes) c = static_cast<char>(c ^ stub[kEntryKeyPositions[k - 1]]);
        return bytes;
    }
};

TEST(InstallStampTest, PacksTheDosWay) {
    struct Case {
        DateTimeRecord stamp;
        uint16_t date, time;
    };
    const Case cases[] = {
        {InstallStamp, 6938, 16384},
        {{1980, 1, 1, 0, 0, 0}, 33, 0},
        {{2107, 12, 31, 23, 59, 59}, 0xFF9F, 0xBF7D},  // odd seconds drop to the even below
        {{1993, 8, 26, 8, 0, 1}, 6938, 16384},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackDosDate(c.stamp), c.date) << c.stamp.year;
        EXPECT_EQ(PackDosTime(c.stamp), c.time) << c.stamp.hour;
    }
}

// The word-wise XOR gives what XOR-ing byte by byte gives, wherever the bytes start and
// however many there are, and touches nothing around them.
TEST(UnscrambleTest, MatchesTheByteWiseXorAtEveryAlignmentAndLength) {
    const uint8_t keys[] = {0x00, 0x01, 0x5A, 0x80, 0xFF};
    const uint16_t lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 31, 64, 255, 1023, kChunkBytes - 8};
    alignas(8) static uint8_t buffer[kChunkBytes + 16];
    static uint8_t expected[sizeof buffer];
    for (uint8_t key : keys)
        for (size_t start = 0; start < 8; start++)
            for (uint16_t length : lengths) {
                SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(key) << " start " << start
                                                << " length " << length);
                for (size_t i = 0; i < sizeof buffer; i++)
                    buffer[i] = expected[i] = static_cast<uint8_t>(i * 7 + 3);
                for (size_t i = start; i < start + length; i++)
                    expected[i] = static_cast<uint8_t>(expected[i] ^ key);
                UnscrambleBytes(buffer + start, length, key);
                ASSERT_EQ(memcmp(buffer, expected, sizeof buffer), 0);
            }
}

// The bar's cells are floor(done x 57 / total) for every release the packer accepts, up to
// 2 GiB - 1 bytes: past 37,675,151 bytes done, done x 57 no longer fits 32 bits.
TEST(ProgressCellsTest, AreTheShareDoneAtTheSizeLimits) {
    struct Case {
        int32_t total, done;
        int cells;
    };
    const Case cases[] = {
        {37675151, 46424, 0},        {37675151, 18837575, 28},       {37675151, 37675150, 56},
        {37675151, 37675151, 57},    {40000000, 37675152, 53},       {40000000, 40000000, 57},
        {209715200, 104857600, 28},  {209715200, 121000000, 32},     {209715200, 209715199, 56},
        {209715200, 209715200, 57},  {INT32_MAX, 46424, 0},          {INT32_MAX, 37675152, 1},
        {INT32_MAX, 1073741823, 28}, {INT32_MAX, INT32_MAX - 1, 56}, {INT32_MAX, INT32_MAX, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " " << c.done);
        EXPECT_EQ(ProgressCells(c.total, c.total - c.done), c.cells);
    }
}

TEST_F(ExtractionTest, UnpacksEveryEntryStampedAndFillsTheBar) {
    PackAndLoad(Sizes({{1, 0}, {2, 16384}, {3, 16385}, {4, 32768}, {5, 1}, {19, 50000}}));
    ExtractAll();
    EXPECT_FALSE(zu::FileExists(Host("QV.$$$")));

    for (int k = 1; k <= kEntryCount; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Output(k), entries[k - 1]);
        EXPECT_EQ(zu::FileStamp(OutputPath(k)), kInstallStampText);
        char path[256];
        ToAsciiz(EntryName(k), path);
        DosResult attributes = DosGetAttributes(path);
        ASSERT_FALSE(attributes.failed);
        EXPECT_TRUE(attributes.value & kAttrArchive);
    }
    EXPECT_EQ(RemainingBytes, 0);
    EXPECT_EQ(InverseCells(), kProgressCells);
    EXPECT_EQ(BarCell(kProgressCells), kBarBackdrop);
}

// QV.EXE, which makes a directory an installation, is there only once every entry is: an
// old one goes as entry 1 begins (a read-only one too), the new one waits as QV.$$$.
TEST_F(ExtractionTest, QvExeTakesItsNameOnlyOnceEveryEntryIsInPlace) {
    PackAndLoad(Sizes({{1, 3000}}));
    zu::WriteFile(OutputPath(1), "old program");
    chmod(OutputPath(1).c_str(), 0444);
    for (int k = 1; k <= kEntryCount; k++) {
        ExtractEntry(k);
        EXPECT_FALSE(zu::FileExists(OutputPath(1))) << "after entry " << k;
    }
    EXPECT_EQ(zu::ReadFile(Host("QV.$$$")), entries[0]);
    PlaceInstallationMark();
    EXPECT_EQ(Output(1), entries[0]);
    EXPECT_EQ(zu::FileStamp(OutputPath(1)), kInstallStampText);
    EXPECT_FALSE(zu::FileExists(Host("QV.$$$")));
}

// What cannot give QV.EXE its name ends the installation at its line, the waiting file removed.
TEST_F(ExtractionTest, AQvExeThatCannotTakeItsNameEndsTheInstallation) {
    PackAndLoad(Sizes({}));
    EXPECT_EXIT(
        {
            fake::ShowScreenAtExit();
            for (int k = 1; k <= kEntryCount; k++) ExtractEntry(k);
            mkdir(OutputPath(1).c_str(), 0755);  // made meanwhile, by something else
            PlaceInstallationMark();
        },
        ::testing::ExitedWithCode(kExitFatal), "row 0: Unable to create QV\\.EXE\n");
    EXPECT_FALSE(zu::FileExists(Host("QV.$$$")));
}

TEST_F(ExtractionTest, TheBarOnlyGrows) {
    PackAndLoad(Sizes({{10, 40000}, {20, 40000}}));
    int before = 0;
    for (int k = 1; k <= kEntryCount; k++) {
        ExtractEntry(k);
        int now = InverseCells();
        EXPECT_GE(now, before) << k;
        before = now;
    }
    EXPECT_EQ(before, kProgressCells);
}

// With the sizes of release 1.54 the bar after each entry holds (46,424 + the entry bytes
// written so far) x 57 div 2,063,029 cells: the stub and directory block count as done,
// so entry 1 alone already fills one cell.
TEST_F(ExtractionTest, TheBarCountsTheStubAsDoneAndGrowsWithTheBytesWritten) {
    PackAndLoad(kReleaseSizes);
    ASSERT_EQ(TotalBytes, 2063029);
    const int cellsAfter[kEntryCount] = {1,  2,  5,  5,  31, 32, 38, 39, 41, 41,
                                         41, 41, 42, 42, 42, 43, 43, 44, 56, 57};
    for (int k = 1; k <= kEntryCount; k++) {
        ExtractEntry(k);
        EXPECT_EQ(InverseCells(), cellsAfter[k - 1]) << "after entry " << k;
    }
}

// The installation screen of a new installation as it stands after the fifth entry, the
// largest, with the sizes of release 1.54: the bar a little past half full.
TEST_F(ExtractionTest, TheInstallationScreenHalfWayMatchesTheGolden) {
    PackAndLoad(kReleaseSizes);
    InstallMode = kModeNew;
    ShowInstallScreen();
    for (int k = 1; k <= 5; k++) ExtractEntry(k);
    zu::Screen screen = zu::CurrentScreen();
    zu::ExpectGolden(screen, "install_progress_half");
    EXPECT_TRUE(screen.AllAttributes(kProgressRow, kProgressColumn, 31, StyleToAttribute(StyleInverse)));
    EXPECT_TRUE(screen.AllAttributes(kProgressRow, kProgressColumn + 31, kProgressCells - 31,
                                     StyleToAttribute(StyleEmphasis)));
}

// Each pass writes its chunk once: with a fault set on write passes + 1, entry 2 comes
// out whole and the very next write is the one that fails. (A write of 0 bytes is not
// counted, so an empty entry makes no counted write.)
TEST_F(ExtractionTest, PassesAreTheWholeOrPartialChunksOfTheSize) {
    struct Case {
        int32_t size;
        int passes;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {16383, 1}, {16384, 1}, {16385, 2}, {32768, 2}, {49153, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        PackAndLoad(Sizes({{2, c.size}}));
        DosWorldSetWriteFault(c.passes + 1, EIO, 0, false);
        ExtractEntry(2);
        EXPECT_EQ(Output(2), entries[1]);
        int16_t probe = HandleCreate(MakeText("C:\\PROBE.DAT"));
        ASSERT_GE(probe, 0);
        EXPECT_FALSE(HandleWriteAll(probe, 1, "x"));
        HandleClose(probe);
        DosWorldSetWriteFault(0, 0, 0, false);
        HandleClose(ReleaseHandle);
        ReleaseHandle = -1;
    }
}

// An old file that is read-only, as files copied from a CD are, is replaced like any
// other and no longer read-only.
TEST_F(ExtractionTest, AReadOnlyOldFileIsReplaced) {
    PackAndLoad(Sizes({{7, 30000}}));
    zu::WriteFile(OutputPath(7), "old version");
    chmod(OutputPath(7).c_str(), 0444);
    for (int k = 1; k <= kEntryCount; k++) ExtractEntry(k);

    EXPECT_EQ(Output(7), entries[6]);
    EXPECT_EQ(zu::FileStamp(OutputPath(7)), kInstallStampText);
    DosResult attributes = DosGetAttributes("C:\\QV05.154");
    ASSERT_FALSE(attributes.failed);
    EXPECT_EQ(attributes.value & kAttrReadOnly, 0);
    EXPECT_EQ(InverseCells(), kProgressCells);
}

TEST_F(ExtractionTest, AnExistingFileIsTruncatedAndOverwritten) {
    PackAndLoad(Sizes({{2, 10}, {11, 0}}));
    zu::WriteFile(OutputPath(2), std::string(100000, 'x'));
    zu::WriteFile(OutputPath(11), "something");
    ExtractEntry(2);
    ExtractEntry(11);
    EXPECT_EQ(Output(2), entries[1]);
    EXPECT_EQ(Output(11), "");
    EXPECT_EQ(zu::FileStamp(OutputPath(11)), kInstallStampText);
}

// A read that fails gives DOS's error code, which is no count of bytes read: the
// unpacking stops at the line, and nothing of the buffer reaches the entry's file.
TEST_F(ExtractionTest, AFailedReadEndsTheUnpackingAndWritesNothing) {
    PackAndLoad(Sizes({{12, 6}}));  // as long as the error code the read gives
    EXPECT_EXIT(
        {
            fake::ShowScreenAtExit();
            ReleaseHandle = -5;  // reads now fail with error 6
            ExtractEntry(12);
        },
        ::testing::ExitedWithCode(kExitFatal), "row 0: Unable to read release file\n");
    EXPECT_EQ(Output(12), "");
}

// ---- Unpacking that cannot go on ------------------------------------------------------

// Entry 3's file on the host, a file outside drive C: for a link to lead to, and the
// release file on the host.
struct EntryPlace {
    std::string path;
    std::string outside;
    std::string release;
};

// What stands in the way of entry 3 (QV01.154: 40,000 bytes, three chunks, the 3rd to 5th
// writes; entries 1 and 2 take one write each), the line the installation ends with, and
// what stands in entry 3's place afterwards.
struct UnpackFaultCase {
    const char* name;
    std::function<void(const EntryPlace&)> arrange;  // in the child, before unpacking
    const char* line;
    std::function<void(const EntryPlace&, const std::string& entry)> check;
};
void PrintTo(const UnpackFaultCase& c, std::ostream* os) { *os << c.name; }

class UnpackFaultTest : public ExtractionTest, public ::testing::WithParamInterface<UnpackFaultCase> {
protected:
    zu::TempDir outside;
};

// The line stands at the cursor, the entries before are whole but QV.EXE, which never took
// its name and whose waiting file is removed, and none after is begun.
TEST_P(UnpackFaultTest, EndsWithALineNamingTheFileAndCode200) {
    const UnpackFaultCase& c = GetParam();
    PackAndLoad(Sizes({{3, 40000}}));
    const EntryPlace place = {OutputPath(3), outside / "QV01.154", Host("ZU-154.EXE")};
    zu::WriteFile(place.outside, "outside the drive");
    MoveCursorAbs(1, 2);  // where the empty line before the unpacking leaves it
    EXPECT_EXIT(
        {
            fake::ShowScreenAtExit();
            c.arrange(place);
            for (int k = 1; k <= kEntryCount; k++) ExtractEntry(k);
        },
        ::testing::ExitedWithCode(kExitFatal), std::string("row 1: ") + c.line + "\n(.*\n)*cursor 2 0\n");

    EXPECT_FALSE(zu::FileExists(OutputPath(1)));
    EXPECT_FALSE(zu::FileExists(Host("QV.$$$")));
    EXPECT_EQ(Output(2), entries[1]);
    c.check(place, entries[2]);
    for (int k = 4; k <= kEntryCount; k++) EXPECT_FALSE(zu::FileExists(OutputPath(k))) << k;
}

// The write and read faults: the partly written file is removed.
void Removed(const EntryPlace& place, const std::string&) {
    struct stat st;
    EXPECT_NE(lstat(place.path.c_str(), &st), 0) << "a partly written file is left";
}

std::function<void(const EntryPlace&)> WriteFault(int nth, int hostErrno, uint16_t written, bool lasting) {
    return [=](const EntryPlace&) { DosWorldSetWriteFault(nth, hostErrno, written, lasting); };
}

// The create faults: what stood in the entry's place stays, and so does the file outside.
std::function<void(const EntryPlace&, const std::string&)> StaysA(mode_t kind) {
    return [kind](const EntryPlace& place, const std::string&) {
        struct stat st;
        ASSERT_EQ(lstat(place.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, kind);
        EXPECT_EQ(zu::ReadFile(place.outside), "outside the drive");
    };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnpackFaultTest,
    ::testing::Values(
        UnpackFaultCase{"DiskFull", WriteFault(4, ENOSPC, 0, true), "Unable to write QV01\\.154", Removed},
        UnpackFaultCase{"DiskFullPartway", WriteFault(4, ENOSPC, 1000, true), "Unable to write QV01\\.154",
                        Removed},
        UnpackFaultCase{"IoErrorOnce", WriteFault(3, EIO, 0, false), "Unable to write QV01\\.154", Removed},
        UnpackFaultCase{"ShortCount", WriteFault(5, 0, 100, false), "Unable to write QV01\\.154", Removed},
        // NFS and disk quotas report a full disk only when the file is closed.
        UnpackFaultCase{"QuotaReportedAtClose", [](const EntryPlace&) { DosWorldSetCloseFault(3); },
                        "Unable to write QV01\\.154", Removed},
        UnpackFaultCase{"FileSizeLimit",
                        [](const EntryPlace&) {
                            struct rlimit limit = {20000, 20000};
                            setrlimit(RLIMIT_FSIZE, &limit);
                        },
                        "Unable to write QV01\\.154", Removed},
        // Cut short after the first chunk of entry 3 and 1,000 bytes of its second, which
        // therefore reads short: a file changed since start-up, or a medium that failed.
        UnpackFaultCase{"ReleaseFileCutShort",
                        [](const EntryPlace& place) {
                            truncate(place.release.c_str(), kFirstEntryOffset + 2 * 10 + 16384 + 1000);
                        },
                        "Unable to read release file", Removed},
        UnpackFaultCase{"DirectoryInItsPlace",
                        [](const EntryPlace& place) { mkdir(place.path.c_str(), 0755); },
                        "Unable to create QV01\\.154", StaysA(S_IFDIR)},
        UnpackFaultCase{"FifoInItsPlace", [](const EntryPlace& place) { mkfifo(place.path.c_str(), 0644); },
                        "Unable to create QV01\\.154", StaysA(S_IFIFO)},
        UnpackFaultCase{"LinkOutOfTheDriveInItsPlace",
                        [](const EntryPlace& place) { symlink(place.outside.c_str(), place.path.c_str()); },
                        "Unable to create QV01\\.154", StaysA(S_IFLNK)},
        UnpackFaultCase{"LinkToAReadOnlyFileOutside",
                        [](const EntryPlace& place) {
                            chmod(place.outside.c_str(), 0444);
                            symlink(place.outside.c_str(), place.path.c_str());
                        },
                        "Unable to create QV01\\.154",
                        [](const EntryPlace& place, const std::string& entry) {
                            StaysA(S_IFLNK)(place, entry);
                            struct stat st;
                            ASSERT_EQ(stat(place.outside.c_str(), &st), 0);
                            EXPECT_EQ(st.st_mode & 0777, 0444u) << "still read-only";
                        }}),
    [](const ::testing::TestParamInfo<UnpackFaultCase>& info) { return std::string(info.param.name); });

// A damaged directory block never makes a read or write pass the buffer nor the loop run
// on: the entry comes out short or empty, limited to the bytes the file has.
class DamagedDirectoryTest;
struct DamageCase {
    const char* name;
    int k;
    std::function<void(fake::Directory&)> alter;
    // What entry k's file holds afterwards.
    std::function<std::string(const DamagedDirectoryTest&, const fake::Directory&)> expected;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedDirectoryTest : public ExtractionTest, public ::testing::WithParamInterface<DamageCase> {
public:
    std::string Rest(int k, int32_t offset) const { return Unscrambled(k, static_cast<size_t>(offset)); }
    std::string Part(int k, int32_t offset, int32_t count) const {
        return Unscrambled(k, static_cast<size_t>(offset), static_cast<size_t>(count));
    }
    const std::vector<std::string>& Entries() const { return entries; }
};

TEST_P(DamagedDirectoryTest, GivesAShortOrEmptyFileAndTheRunGoesOn) {
    const DamageCase& c = GetParam();
    fake::Directory directory;
    PackAndLoad(Sizes({{3, 40000}, {4, 20000}}), [&](fake::Directory& d) {
        c.alter(d);
        directory = d;
    });
    ExtractAll();

    EXPECT_EQ(Output(c.k), c.expected(*this, directory));
    EXPECT_LE(InverseCells(), kProgressCells);
    EXPECT_EQ(BarCell(kProgressCells), kBarBackdrop);
    for (int k = 1; k <= kEntryCount; k++)
        if (k != c.k) EXPECT_EQ(Output(k), Entries()[k - 1]) << k;
}

std::string Empty(const DamagedDirectoryTest&, const fake::Directory&) { return ""; }

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDirectoryTest,
    ::testing::Values(
        DamageCase{"NegativeSize", 3, [](fake::Directory& d) { d.sizes[2] = -1; }, Empty},
        DamageCase{"MostNegativeSize", 3, [](fake::Directory& d) { d.sizes[2] = INT32_MIN; }, Empty},
        DamageCase{"NegativeOffset", 3, [](fake::Directory& d) { d.offsets[2] = -100; }, Empty},
        DamageCase{"OffsetAtTheEnd", 3, [](fake::Directory& d) { d.offsets[2] = d.total; }, Empty},
        DamageCase{"OffsetPastTheEnd", 3, [](fake::Directory& d) { d.offsets[2] = d.total + 70000; }, Empty},
        DamageCase{"OffsetAt7FFFFFFFh", 3, [](fake::Directory& d) { d.offsets[2] = INT32_MAX; }, Empty},
        DamageCase{"OffsetAt80000000h", 3, [](fake::Directory& d) { d.offsets[2] = INT32_MIN; }, Empty},
        // Entry 1's offset also sets where the progress counters start.
        DamageCase{"FirstOffsetAt7FFFFFFFh", 1, [](fake::Directory& d) { d.offsets[0] = INT32_MAX; }, Empty},
        DamageCase{"FirstOffsetAt80000000h", 1, [](fake::Directory& d) { d.offsets[0] = INT32_MIN; }, Empty},
        DamageCase{
            "LargestSize", 3, [](fake::Directory& d) { d.sizes[2] = INT32_MAX; },
            [](const DamagedDirectoryTest& t, const fake::Directory& d) { return t.Rest(3, d.offsets[2]); }},
        DamageCase{"LastEntryRunsPastTheEnd", 20, [](fake::Directory& d) { d.sizes[19] += 70000; },
                   [](const DamagedDirectoryTest& t, const fake::Directory&) { return t.Entries()[19]; }},
        DamageCase{"OffsetIntoTheStub", 4, [](fake::Directory& d) { d.offsets[3] = 100; },
                   [](const DamagedDirectoryTest& t, const fake::Directory& d) {
                       return t.Part(4, 100, d.sizes[3]);
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Counters that damaged sizes have driven far off still give a bar of 0 to 57 cells.
TEST_F(ExtractionTest, TheBarStaysWithinItsCellsWhateverTheCounters) {
    struct Case {
        int32_t remaining;  // RemainingBytes before extracting entry 1
        int cells;
    };
    PackAndLoad(Sizes({}));
    const Case cases[] = {{-(INT32_MAX / 2), kProgressCells},
                          {-TotalBytes * 19, kProgressCells},
                          {TotalBytes + 100000, 0},
                          {INT32_MAX, 0},
                          {TotalBytes - 75350304, kProgressCells},  // 57 times it wraps 32 bits
                          {INT32_MIN, kProgressCells},
                          {INT32_MIN + 5, kProgressCells}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        PaintBarRow();
        RemainingBytes = c.remaining;
        ExtractEntry(1);
        EXPECT_EQ(InverseCells(), c.cells);
        EXPECT_EQ(BarCell(kProgressCells), kBarBackdrop);
    }
}

}  // namespace
