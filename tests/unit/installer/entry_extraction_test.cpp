// Unpacking entries: content, chunk passes, the progress bar, the fixed date and time,
// existing files, and directory blocks whose sizes or offsets are damaged.
#include <sys/stat.h>

#include <functional>

#include "container/entry_extraction.h"
#include "fake_release.h"
#include "platform/dos.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"

namespace {

const uint8_t kBarBackdrop = 0x1E;  // what the bar row holds before the extraction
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
            PcPokeVideo(VideoSegment, static_cast<uint16_t>(kProgressRow * 160 + column * 2 + 1), kBarBackdrop);
    }
    // The attribute of cell i of the bar (0 to 56; 57 is the cell right of it).
    uint8_t BarCell(int i) const {
        return PcPeekVideo(VideoSegment, static_cast<uint16_t>(kProgressRow * 160 + (kProgressColumn + i) * 2 + 1));
    }
    int InverseCells() const {
        int count = 0;
        for (int i = 0; i < 80 - kProgressColumn; i++)
            if (BarCell(i) == StyleToAttribute(StyleInverse)) count++;
        return count;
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

TEST_F(ExtractionTest, UnpacksEveryEntryStampedAndFillsTheBar) {
    PackAndLoad(Sizes({{1, 0}, {2, 16384}, {3, 16385}, {4, 32768}, {5, 1}, {19, 50000}}));
    for (int k = 1; k <= kEntryCount; k++) ExtractEntry(k);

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
    PackAndLoad({5824, 42592, 99456, 10706, 919542, 42832, 227643, 16607, 76901, 3933,
                 531, 124, 28551, 10799, 21480, 14251, 8899, 27771, 456371, 1792});
    ASSERT_EQ(TotalBytes, 2063029);
    const int cellsAfter[kEntryCount] = {1, 2, 5, 5, 31, 32, 38, 39, 41, 41,
                                         41, 41, 42, 42, 42, 43, 43, 44, 56, 57};
    for (int k = 1; k <= kEntryCount; k++) {
        ExtractEntry(k);
        EXPECT_EQ(InverseCells(), cellsAfter[k - 1]) << "after entry " << k;
    }
}

// A read-only file of the entry's name cannot be created: every write then goes to an
// invalid handle and its error code comes off RemainingBytes, once per pass.
TEST_F(ExtractionTest, PassesAreTheWholeOrPartialChunksOfTheSize) {
    struct Case {
        int32_t size;
        int32_t passes;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {16383, 1}, {16384, 1}, {16385, 2}, {32768, 2}, {49153, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        PackAndLoad(Sizes({{2, c.size}}));
        zu::WriteFile(OutputPath(2), "old");
        chmod(OutputPath(2).c_str(), 0444);
        int32_t before = RemainingBytes;
        ExtractEntry(2);
        EXPECT_EQ(before - RemainingBytes, c.passes * kDosInvalidHandle);
        EXPECT_EQ(Output(2), "old");
        chmod(OutputPath(2).c_str(), 0644);
        HandleClose(ReleaseHandle);
        ReleaseHandle = -1;
    }
}

TEST_F(ExtractionTest, AReadOnlyFileIsLeftAloneAndTheBarEndsShort) {
    PackAndLoad(Sizes({{7, 30000}}));
    zu::WriteFile(OutputPath(7), "keep me");
    chmod(OutputPath(7).c_str(), 0444);
    std::string stampBefore = zu::FileStamp(OutputPath(7));
    for (int k = 1; k <= kEntryCount; k++) ExtractEntry(k);

    EXPECT_EQ(Output(7), "keep me");
    EXPECT_EQ(zu::FileStamp(OutputPath(7)), stampBefore);
    EXPECT_EQ(Output(8), entries[7]);
    EXPECT_LT(InverseCells(), kProgressCells);
    chmod(OutputPath(7).c_str(), 0644);
}

TEST_F(ExtractionTest, AnExistingFileIsTruncatedAndOverwritten) {
    PackAndLoad(Sizes({{1, 10}, {11, 0}}));
    zu::WriteFile(OutputPath(1), std::string(100000, 'x'));
    zu::WriteFile(OutputPath(11), "something");
    ExtractEntry(1);
    ExtractEntry(11);
    EXPECT_EQ(Output(1), entries[0]);
    EXPECT_EQ(Output(11), "");
    EXPECT_EQ(zu::FileStamp(OutputPath(11)), kInstallStampText);
}

// A read that fails gives its error code, which may exceed the little that was asked
// for; no more than that is written.
TEST_F(ExtractionTest, AFailedReadWritesNoMoreThanTheChunkAskedFor) {
    PackAndLoad(Sizes({{12, 2}}));
    int16_t release = ReleaseHandle;
    ReleaseHandle = -5;  // reads now fail with error 6
    ExtractEntry(12);
    ReleaseHandle = release;
    EXPECT_LE(Output(12).size(), 2u);
}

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
    for (int k = 1; k <= kEntryCount; k++) ExtractEntry(k);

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
        DamageCase{"LargestSize", 3, [](fake::Directory& d) { d.sizes[2] = INT32_MAX; },
                   [](const DamagedDirectoryTest& t, const fake::Directory& d) {
                       return t.Rest(3, d.offsets[2]);
                   }},
        DamageCase{"LastEntryRunsPastTheEnd", 20, [](fake::Directory& d) { d.sizes[19] += 70000; },
                   [](const DamagedDirectoryTest& t, const fake::Directory&) {
                       return t.Entries()[19];
                   }},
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
    const Case cases[] = {{-(INT32_MAX / 2), kProgressCells}, {-TotalBytes * 19, kProgressCells},
                          {TotalBytes + 100000, 0}, {INT32_MAX, 0},
                          {TotalBytes - 75350304, kProgressCells}};  // 57 times it wraps 32 bits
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
