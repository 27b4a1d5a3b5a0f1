// The release ZIP's check record: the CRC step, the hexadecimal fields, the block
// checksum, the installer's and the release tool's ways to fold a block against a plain
// reference, the checksum run with its progress bar, and the whole test on archives made
// on a temporary drive C:.
#include "integrity/integrity_record.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "container/dos_handle.h"
#include "container/release_keys.h"
#include "platform/dos.h"
#include "platform/host/dos_world.h"
#include "platform/toolkit/screen_toolkit.h"
#include "row_checksums.h"
#include "screen/cell_writer.h"
#include "screen/screen_services.h"
#include "support/installer_test.h"
#include "support/machine_screen.h"
#include "support/param_names.h"
#include "support/scenario.h"
#include "support/texts.h"

namespace {

using zu::T;

const int32_t kBlock = 16384;

// The CRC-16/XMODEM update done bit by bit, independent of the table.
uint16_t BitwiseCrc(uint16_t reg, uint8_t b) {
    reg ^= static_cast<uint16_t>(b << 8);
    for (int bit = 0; bit < 8; bit++)
        reg = (reg & 0x8000) ? static_cast<uint16_t>((reg << 1) ^ 0x1021) : static_cast<uint16_t>(reg << 1);
    return reg;
}

// The n bytes of data from start as one block into the four accumulators: byte by byte,
// leaving out the positions (from 1) equal to the skip position modulo 256, then the masks.
void ReferenceBlock(uint16_t value[4], const std::string& data, int32_t start, int32_t n) {
    for (int k = 0; k < 4; k++) {
        uint16_t acc = value[k];
        for (int32_t i = 1; i <= n; i++)
            if (i % 256 != kAccumulators[k].skipPosition)
                acc = BitwiseCrc(acc, static_cast<uint8_t>(data[start + i - 1]));
        value[k] = acc ^ kAccumulators[k].blockMask;
    }
}

// The four accumulators over the first covered bytes of data, block by block.
Checksums ReferenceChecksums(const std::string& data, int32_t covered) {
    Checksums sums;
    sums.complete = true;
    for (int k = 0; k < 4; k++) sums.value[k] = kAccumulators[k].seed;
    for (int32_t start = 0; start < covered; start += kBlock)
        ReferenceBlock(sums.value, data, start, std::min(kBlock, covered - start));
    return sums;
}

// Bytes that differ from block to block and from position to position; another seed
// gives other bytes.
std::string Body(size_t size, uint32_t seed = 12345) {
    std::string body(size, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < size; i++) {
        x = x * 1103515245u + 12345u;
        body[i] = static_cast<char>(x >> 16);
    }
    return body;
}

std::string Hex(uint32_t value, int digits, bool small = false) {
    char text[16];
    snprintf(text, sizeof text, small ? "%0*x" : "%0*X", digits, value);
    return text;
}

// A 70-byte record: tag, N, the four values, blank fill.
std::string Record(int32_t n, const uint16_t values[4], bool small = false) {
    std::string record = "ZU154" + Hex(static_cast<uint32_t>(n), 5, small);
    for (int k = 0; k < 4; k++) record += Hex(values[k], 4, small);
    record.resize(70, ' ');
    return record;
}

// ---- CRC and hexadecimal fields --------------------------------------------------------

TEST(CrcStep, GivesTheXmodemCheckValueFromAZeroRegister) {
    BuildCrcTable();
    CrcRegister = 0;
    for (char c : std::string("123456789")) CrcStep(static_cast<uint8_t>(c));
    EXPECT_EQ(0x31C3, CrcRegister);
}

TEST(CrcStep, TableIsThePublishedNonReflectedCcittTable) {
    BuildCrcTable();
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(BitwiseCrc(0, static_cast<uint8_t>(i)), CrcTable[i]) << "entry " << i;
}

struct HexCase {
    std::string text;
    int32_t asLong;
    uint16_t asWord;
};
void PrintTo(const HexCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class HexFields : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexFields, ReadEveryCharacterByTheDigitRule) {
    const HexCase& c = GetParam();
    EXPECT_EQ(c.asLong, HexToLong(T(c.text)));
    EXPECT_EQ(c.asWord, HexToWord(T(c.text)));
    if (c.text.size() == 1) {
        uint8_t ch = static_cast<uint8_t>(c.text[0]);
        EXPECT_EQ(c.asLong, HexDigitValue32(ch));
        EXPECT_EQ(c.asLong, HexDigitValue16(ch));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HexFields,
    ::testing::Values(HexCase{"0FFFF", 65535, 0xFFFF}, HexCase{"0ffff", 65535, 0xFFFF},
                      HexCase{"FFFF", 65535, 0xFFFF}, HexCase{"ffff", 65535, 0xFFFF},
                      HexCase{"1 ", 0, 0},  // 1 x 16 - 16
                      HexCase{"", 0, 0}, HexCase{" ", -16, 0xFFF0}, HexCase{"G", 16, 16}, HexCase{":", 3, 3},
                      HexCase{"a", 10, 10}, HexCase{"F", 15, 15},
                      HexCase{"g", 16, 16},  // every small letter is upper-cased, not only a to f
                      HexCase{"z", 35, 35}, HexCase{"{", 68, 68},  // only a to z change: its code less 55
                      HexCase{"\x01", -47, 0xFFD1},                // a control code, below the digits
                      HexCase{"\xE1", 170, 170},        // a code page 437 letter is not upper-cased
                      HexCase{"FFFFFFFF", -1, 0xFFFF},  // signed 32 bits
                      HexCase{"80000000", INT32_MIN, 0},
                      HexCase{"123456789", 0x23456789, 0x6789}),  // wraps to 32 and 16 bits
    [](const ::testing::TestParamInfo<HexCase>& info) { return zu::SpelledName(info.param.text); });

// ---- Block checksum -------------------------------------------------------------------

class BlockChecksumSkip : public ::testing::TestWithParam<int> {};

TEST_P(BlockChecksumSkip, A256ByteBlockLeavesOutOnlyTheByteAtTheSkipPosition) {
    BuildCrcTable();
    const AccumulatorParameters& a = kAccumulators[GetParam()];
    std::string block = Body(256);
    auto sum = [&](const std::string& b) {
        return BlockChecksum(a.seed, a.skipPosition, a.blockMask, reinterpret_cast<const uint8_t*>(b.data()),
                             256);
    };
    uint16_t original = sum(block);
    EXPECT_EQ(ReferenceChecksums(block, 256).value[GetParam()], original);
    std::string changed = block;
    changed[a.skipPosition - 1] ^= 0x55;
    EXPECT_EQ(original, sum(changed)) << "the byte at the skip position counted";
    changed = block;
    changed[a.skipPosition - 2] ^= 0x55;
    EXPECT_NE(original, sum(changed));
    changed = block;
    changed[a.skipPosition] ^= 0x55;
    EXPECT_NE(original, sum(changed));
}

TEST_P(BlockChecksumSkip, ABlockShorterThanTheSkipPositionCountsEveryByte) {
    BuildCrcTable();
    const AccumulatorParameters& a = kAccumulators[GetParam()];
    uint16_t n = static_cast<uint16_t>(a.skipPosition - 1);
    std::string block = Body(n);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block.data());
    uint16_t expected = a.seed;
    for (uint8_t b : block) expected = BitwiseCrc(expected, b);
    EXPECT_EQ(expected ^ a.blockMask, BlockChecksum(a.seed, a.skipPosition, a.blockMask, bytes, n));
    EXPECT_EQ(a.seed ^ a.blockMask, BlockChecksum(a.seed, a.skipPosition, a.blockMask, bytes, 0));
}

INSTANTIATE_TEST_SUITE_P(EachAccumulator, BlockChecksumSkip, ::testing::Range(0, 4), zu::PrintedName());

// ---- The ways to fold a block: the installer's and the release tool's --------------------

struct BlockRunCase {
    const char* name;
    BlockRun run;
};
void PrintTo(const BlockRunCase& c, std::ostream* os) { *os << c.name; }
const BlockRunCase kBlockRuns[] = {{"installer", ChecksumBlock}, {"release_tool", RowChecksumBlock}};

// The block lengths where a way to fold can go wrong: around a row, a group of four rows,
// a whole block, and just before, at and after every skip position in the first, a middle
// and the last row.
std::vector<uint16_t> EdgeLengths() {
    std::vector<uint16_t> lengths = {0,   1,   2,    7,    8,    9,    255,        256,   257,
                                     511, 512, 1023, 1024, 1025, 2048, 4096 + 100, 16383, 16384};
    for (const AccumulatorParameters& a : kAccumulators)
        for (int row : {0, 1, 3, 4, 37, 63})
            for (int off : {-1, 0, 1})
                lengths.push_back(static_cast<uint16_t>(row * 256 + a.skipPosition + off));
    return lengths;
}

// The values of one block of data, folded by run from the seeds.
Checksums FoldedBy(BlockRun run, const std::string& data, uint16_t n) {
    PrepareChecksumTables();
    Checksums sums;
    sums.complete = true;
    for (int k = 0; k < 4; k++) sums.value[k] = kAccumulators[k].seed;
    run(sums.value, reinterpret_cast<const uint8_t*>(data.data()), n);
    return sums;
}

void ExpectReferenceValues(BlockRun run, const std::string& data, uint16_t n, const std::string& what) {
    Checksums expected;
    for (int k = 0; k < 4; k++) expected.value[k] = kAccumulators[k].seed;
    ReferenceBlock(expected.value, data, 0, n);
    Checksums sums = FoldedBy(run, data, n);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(expected.value[k], sums.value[k]) << what << ", length " << n << ", accumulator " << k + 1;
}

class BlockRuns : public ::testing::TestWithParam<BlockRunCase> {};

TEST_P(BlockRuns, GiveTheReferenceValuesAtEveryEdgeLength) {
    const std::string fills[] = {Body(kBlock), Body(kBlock, 777), std::string(kBlock, '\0'),
                                 std::string(kBlock, '\xFF')};
    for (size_t f = 0; f < sizeof fills / sizeof fills[0]; f++)
        for (uint16_t n : EdgeLengths())
            ExpectReferenceValues(GetParam().run, fills[f], n, "fill " + std::to_string(f));
}

TEST_P(BlockRuns, GiveTheReferenceValuesOnRandomBlocks) {
    std::mt19937 random(20240);
    std::uniform_int_distribution<int> length(0, kBlock);
    for (int i = 0; i < 200; i++) {
        uint32_t seed = static_cast<uint32_t>(random());
        uint16_t n = static_cast<uint16_t>(i % 4 == 0 ? kBlock : length(random));
        ExpectReferenceValues(GetParam().run, Body(kBlock, seed), n, "seed " + std::to_string(seed));
    }
}

// A byte at one accumulator's skip position counts for the three others only.
TEST_P(BlockRuns, AByteAtASkipPositionCountsForTheOtherThreeOnly) {
    std::string block = Body(kBlock);
    Checksums original = FoldedBy(GetParam().run, block, kBlock);
    for (int k = 0; k < 4; k++)
        for (int row : {0, 5, 63}) {
            std::string changed = block;
            changed[static_cast<size_t>(row * 256 + kAccumulators[k].skipPosition - 1)] ^= 0x5A;
            Checksums sums = FoldedBy(GetParam().run, changed, kBlock);
            for (int other = 0; other < 4; other++)
                EXPECT_EQ(other == k, sums.value[other] == original.value[other])
                    << "skip byte of accumulator " << k + 1 << " in row " << row << ", accumulator "
                    << other + 1;
        }
}

INSTANTIATE_TEST_SUITE_P(EachWay, BlockRuns, ::testing::ValuesIn(kBlockRuns), zu::PrintedName());

// ---- The checksum run and the whole test, on drive C: -----------------------------------

class ReleaseZipTest : public zu::InstallerTest {
protected:
    void SetUp() override {
        InstallerTest::SetUp();
        ClearWindow();
    }
    void Put(const std::string& content) { zu::WriteFile(drive / "ZU-154.ZIP", content); }
    // The checksum run over the archive as it stands.
    Checksums Run(int32_t covered) {
        int16_t handle = HandleOpen(T(kPath));
        EXPECT_GT(handle, 0);
        Checksums sums = ComputeChecksums(handle, covered);
        HandleClose(handle);
        return sums;
    }
    bool Verify(int32_t size, IntegrityReport& report) {
        return VerifyReleaseZipReport(T(kPath), size, report);
    }
    // An archive of body followed by a record with N and the values the body gives.
    std::string Stamped(const std::string& body, int32_t n, int wrongValue = -1, bool small = false) {
        int32_t covered = n - 2;
        Checksums sums = ReferenceChecksums(body + std::string(70, ' '), covered);
        if (wrongValue >= 0) sums.value[wrongValue] ^= 1;
        return body + Record(n, sums.value, small);
    }
    int InverseCellsOfBar() {
        zu::Screen screen = zu::CurrentScreen();
        int cells = 0;
        while (cells < 80 - 12 && screen.Attribute(15, 12 + cells) == StyleToAttribute(StyleInverse)) cells++;
        return cells;
    }
    const std::string kPath = "C:\\ZU-154.ZIP";
};

TEST_F(ReleaseZipTest, OneFullBlockAppliesEachMaskOnceOneByteMoreTwice) {
    std::string data = Body(2 * kBlock);
    Put(data);
    for (int32_t covered : {kBlock, kBlock + 1, 2 * kBlock}) {
        Checksums sums = Run(covered);
        Checksums expected = ReferenceChecksums(data, covered);
        EXPECT_TRUE(sums.complete);
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(expected.value[k], sums.value[k]) << "covered " << covered << " k " << k;
    }
    const AccumulatorParameters& a = kAccumulators[0];
    uint16_t oneBlock = Run(kBlock).value[0];
    uint16_t lastByte = BlockChecksum(oneBlock, a.skipPosition, a.blockMask,
                                      reinterpret_cast<const uint8_t*>(data.data()) + kBlock, 1);
    EXPECT_EQ(lastByte, Run(kBlock + 1).value[0]);
}

class RunOverBlocks : public ReleaseZipTest, public ::testing::WithParamInterface<BlockRunCase> {};

// Several blocks, the masks once per block, and a partial last block of each kind of length.
TEST_P(RunOverBlocks, GivesTheReferenceValuesForEveryWayToFoldABlock) {
    std::string data = Body(5 * kBlock);
    Put(data);
    for (int32_t covered : {1, 300, kBlock, kBlock + 1, 2 * kBlock + 1024, 3 * kBlock + 255,
                            4 * kBlock + 4097, 5 * kBlock - 1, 5 * kBlock}) {
        int16_t handle = HandleOpen(T(kPath));
        ASSERT_GT(handle, 0);
        Checksums sums = ComputeChecksums(handle, covered, GetParam().run);
        HandleClose(handle);
        Checksums expected = ReferenceChecksums(data, covered);
        EXPECT_TRUE(sums.complete);
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(expected.value[k], sums.value[k]) << "covered " << covered << " k " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(EachWay, RunOverBlocks, ::testing::ValuesIn(kBlockRuns), zu::PrintedName());

TEST_F(ReleaseZipTest, CoveredLengthOfZeroOrLessLeavesTheSeeds) {
    Put(Body(100));
    for (int32_t covered : {0, -1, INT32_MIN}) {
        Checksums sums = Run(covered);
        EXPECT_TRUE(sums.complete);
        for (int k = 0; k < 4; k++) EXPECT_EQ(kAccumulators[k].seed, sums.value[k]);
    }
}

TEST_F(ReleaseZipTest, BarShows28CellsAfterTheFirstOf32768BytesAnd57AfterTheSecond) {
    // An archive that ends after one block stops the run there, with the bar as it stood.
    Put(Body(kBlock));
    EXPECT_FALSE(Run(2 * kBlock).complete);
    EXPECT_EQ(28, InverseCellsOfBar());
    ClearWindow();
    Put(Body(2 * kBlock));
    EXPECT_TRUE(Run(2 * kBlock).complete);
    EXPECT_EQ(57, InverseCellsOfBar());
}

// A read that fails gives DOS's error code in place of a count: the run ends at once as
// incomplete instead of taking the code for bytes read (which would fold stale buffer
// bytes a few at a time up to the covered length). The handle is open for writing only,
// so every read of it fails (error 5).
TEST_F(ReleaseZipTest, AReadThatFailsEndsTheRunAtOnceAsIncomplete) {
    Put(Body(3 * kBlock));
    DosResult opened = DosOpen(kPath.c_str(), 0x41);
    ASSERT_FALSE(opened.failed) << "DOS error " << opened.value;
    int16_t handle = static_cast<int16_t>(opened.value);
    uint8_t probe;
    ASSERT_TRUE(DosRead(opened.value, &probe, 1).failed) << "the handle reads";
    Checksums sums = ComputeChecksums(handle, 3 * kBlock);
    HandleClose(handle);
    EXPECT_FALSE(sums.complete);
    for (int k = 0; k < 4; k++) EXPECT_EQ(kAccumulators[k].seed, sums.value[k]) << "k " << k;
    EXPECT_EQ(0, InverseCellsOfBar());
}

TEST_F(ReleaseZipTest, TheBarOfAVeryLongArchiveStaysWithinItsCells) {
    // 40,000,000 x 57 does not fit in 32 bits; the bar must still end at exactly 57 cells.
    // The file is sparse: zeros that take no disk space.
    const int32_t length = 40000000;
    Put("");
    ASSERT_EQ(0, truncate((drive / "ZU-154.ZIP").c_str(), length));
    EXPECT_TRUE(Run(length).complete);
    EXPECT_EQ(57, InverseCellsOfBar());
}

struct WindowCase {
    int32_t coveredFromSize;   // N - 2 - size
    int32_t expectedFromSize;  // the covered length used, - size
};
void PrintTo(const WindowCase& c, std::ostream* os) {
    int32_t from = c.coveredFromSize;
    *os << "covered" << (from < 0 ? "_minus_" : "_plus_") << (from < 0 ? -from : from);
}

class CoverWindow : public ReleaseZipTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(CoverWindow, LengthsOutsideTheLast8192BytesMeanTheWholeFile) {
    int32_t size = 20070;
    int32_t n = size + GetParam().coveredFromSize + 2;
    int32_t used = size + GetParam().expectedFromSize;
    const uint16_t zeros[4] = {0, 0, 0, 0};
    std::string archive = Body(20000) + Record(n, zeros);
    Put(archive);
    IntegrityReport report;
    Verify(size, report);
    EXPECT_EQ(used, report.coveredLength);
    Checksums expected = ReferenceChecksums(archive, used);
    for (int k = 0; k < 4; k++) EXPECT_EQ(expected.value[k], report.computed.value[k]);
}

INSTANTIATE_TEST_SUITE_P(Edges, CoverWindow,
                         ::testing::Values(WindowCase{-8193, 0},                  // one below the window
                                           WindowCase{-8192, -8192},              // its lower edge
                                           WindowCase{-1, -1}, WindowCase{0, 0},  // its upper edge
                                           WindowCase{1, 0}),
                         zu::PrintedName());  // one above

TEST_F(ReleaseZipTest, ARecordWithTheComputedValuesPassesInEitherCase) {
    std::string body = Body(3 * kBlock + 77);
    int32_t n = static_cast<int32_t>(body.size()) + 2;
    for (bool small : {false, true}) {
        Put(Stamped(body, n, -1, small));
        IntegrityReport report;
        EXPECT_TRUE(Verify(n + 68, report)) << (small ? "small letters" : "capitals");
        EXPECT_TRUE(report.recordRead);
        EXPECT_EQ(n - 2, report.coveredLength);
    }
}

class WrongValue : public ReleaseZipTest, public ::testing::WithParamInterface<int> {};

TEST_P(WrongValue, AnyOneValueThatDiffersFailsTheTest) {
    std::string body = Body(kBlock + 500);
    int32_t n = static_cast<int32_t>(body.size()) + 2;
    Put(Stamped(body, n, GetParam()));
    IntegrityReport report;
    EXPECT_FALSE(Verify(n + 68, report));
    EXPECT_TRUE(report.recordRead);
}

INSTANTIATE_TEST_SUITE_P(EachValue, WrongValue, ::testing::Range(0, 4), zu::PrintedName());

TEST_F(ReleaseZipTest, ASmallArchiveWithNOfTwoOrLessChecksNothingAndComparesTheSeeds) {
    uint16_t seeds[4];
    for (int k = 0; k < 4; k++) seeds[k] = kAccumulators[k].seed;
    for (int32_t n : {2, 1, 0}) {
        Put(Body(1000) + Record(n, seeds));
        IntegrityReport report;
        EXPECT_TRUE(Verify(1070, report)) << "N " << n;
        EXPECT_EQ(n - 2, report.coveredLength);
    }
}

// The archive is only read: a pristine read-only copy, as any CD gives, passes.
TEST_F(ReleaseZipTest, AReadOnlyArchivePasses) {
    std::string body = Body(5000);
    Put(Stamped(body, 5002));
    chmod((drive / "ZU-154.ZIP").c_str(), 0444);
    IntegrityReport report;
    EXPECT_TRUE(Verify(5070, report));
    EXPECT_TRUE(report.recordRead);
}

TEST_F(ReleaseZipTest, AMissingArchiveFails) {
    IntegrityReport report;
    EXPECT_FALSE(Verify(5070, report));
    EXPECT_FALSE(report.recordRead);
}

TEST_F(ReleaseZipTest, AnArchiveShorterThanTheRecordFails) {
    uint16_t seeds[4];
    for (int k = 0; k < 4; k++) seeds[k] = kAccumulators[k].seed;
    // Each is the start of a record that would pass if it were read whole.
    std::string record = Record(2, seeds);
    for (size_t size : {0, 1, 66, 67, 68, 69}) {
        Put(record.substr(0, size));
        IntegrityReport report;
        EXPECT_FALSE(Verify(static_cast<int32_t>(size), report)) << "size " << size;
        EXPECT_FALSE(report.recordRead) << "size " << size;
    }
    Put(record);
    IntegrityReport report;
    EXPECT_TRUE(Verify(70, report));
}

TEST_F(ReleaseZipTest, AnArchiveThatEndsBeforeTheCoveredLengthFails) {
    // The search reported 3 bytes more than the file now holds: the record is still read
    // whole, and the run over the whole file finds its end early.
    const uint16_t zeros[4] = {0, 0, 0, 0};
    std::string archive = Body(kBlock) + Record(kBlock + 72, zeros);
    Put(archive.substr(0, archive.size() - 3));
    IntegrityReport report;
    EXPECT_FALSE(Verify(kBlock + 70, report));
    EXPECT_TRUE(report.recordRead);
    EXPECT_EQ(kBlock + 70, report.coveredLength);
    EXPECT_FALSE(report.computed.complete);
}

struct OutcomeCase {
    const char* what;
    int32_t reportedSize;         // the size the search reported
    int32_t nFromSize;            // the stamped N, less the reported size
    int wrongValue;               // the check value stamped wrong, -1 for none
    int32_t archiveFromReported;  // bytes the archive holds, less the reported size
    bool passes;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.what; }

class ArchiveClosed : public ReleaseZipTest, public ::testing::WithParamInterface<OutcomeCase> {};

// More tests than DOS has handles: a test that left the archive open would run out.
TEST_P(ArchiveClosed, EveryOutcomeClosesTheArchive) {
    const OutcomeCase& c = GetParam();
    std::string body = Body(static_cast<size_t>(std::max(0, c.reportedSize - 70)));
    std::string archive = Stamped(body, c.reportedSize + c.nFromSize, c.wrongValue);
    Put(archive.substr(0, static_cast<size_t>(c.reportedSize + c.archiveFromReported)));
    for (int run = 0; run < 20; run++) {
        IntegrityReport report;
        ASSERT_EQ(c.passes, Verify(c.reportedSize, report)) << "run " << run;
    }
    int16_t handle = HandleOpen(T(kPath));
    EXPECT_GT(handle, 0) << "a test left the archive open";
    if (handle > 0) HandleClose(handle);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ArchiveClosed,
                         ::testing::Values(OutcomeCase{"passed", 20070, -68, -1, 0, true},
                                           OutcomeCase{"a wrong value", 20070, -68, 2, 0, false},
                                           OutcomeCase{"too short for a record", 69, -68, -1, 0, false},
                                           OutcomeCase{"record read short", 100, -68, -1, -10, false},
                                           OutcomeCase{"ended before the covered length", 20070, 2, -1, -3,
                                                       false}),
                         zu::PrintedName());

}  // namespace
