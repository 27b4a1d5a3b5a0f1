// The FAT disk images: what mtools and fsck.fat read in them (names, contents, dates,
// attributes, the partition's geometry), what the image's own reader gives back, a boot
// diskette with files added in place, and the refusals, after which nothing is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fat_image.h"
#include "support/scenario.h"

using zu::FileExists;
using zu::ListDir;
using zu::ReadFile;
using zu::RunShell;
using zu::TempDir;
using zu::WriteFile;

namespace {

// 63 sectors of 512 bytes make 32256, the byte at which the hard disk's volume starts. Some
// commands below spell the same offset out as @@32256, so the two must change together.
const size_t kPartitionOffset = 63 * 512;
const char kBootDiskette[] = ZU_SOURCE_DIR "/tools/freedos/freedos-boot-1440k.img";

// struct tm counts years from 1900 and months from 0. With tm_isdst at -1, mktime works out for
// itself whether summer time applies, so 8:00 in August is 8:00 on the local clock in whatever
// zone the test runs.
time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return mktime(&t);
}

// Sets access and modification time alike. A failing ASSERT leaves only this helper; the caller
// carries on with the failure recorded.
void SetTime(const std::string& path, time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
}

// A missing attribute, a missing file and a value longer than 15 bytes all come back as "",
// because getxattr fails for each of them.
std::string DosAttrib(const std::string& path) {
    char text[16] = {};
    ssize_t n = getxattr(path.c_str(), "user.DOSATTRIB", text, sizeof text - 1);
    return n < 0 ? "" : std::string(text, static_cast<size_t>(n));
}

// Looks at the owner's write bit instead of trying to write, since root may write to a 0444 file
// too. A file that cannot be found counts as not read-only.
bool IsReadOnly(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

time_t MTime(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// The seed is fixed, so the same size gives the same bytes on each run, and a shorter result is
// the beginning of a longer one.
std::string Patterned(size_t size) {
    std::string s(size, '\0');
    uint32_t x = 12345;
    // The multiplication wraps at 32 bits on purpose. Bits 16 to 23 are taken because the low bits
    // of such a generator repeat soon: the lowest eight come round every 256 steps, which would
    // let two swapped clusters look alike.
    for (char& c : s) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
    return s;
}

// A tree of the kinds an image must carry: a multi-cluster file, an empty one, a folder
// two deep, a folder of more entries than one cluster holds, a lower-case host name, a
// read-only file, a hidden and system one, and an odd second (DOS keeps even ones).
struct Tree {
    TempDir dir;
    // FAT keeps local time in steps of two seconds, so this even second survives a round trip
    // exactly, while the 59 in the next field has to come back as 58.
    time_t stamp = LocalTime(1993, 8, 26, 8, 0, 0);
    time_t odd = LocalTime(2001, 12, 31, 23, 59, 59);
    Tree() {
        WriteFile(dir / "README.TXT", "Hello\r\n");
        zu::MakeDirs(dir / "SUB/DEEP");
        zu::MakeDirs(dir / "MANY");
        WriteFile(dir / "SUB/BIG.BIN", Patterned(100000));
        WriteFile(dir / "SUB/EMPTY", "");
        WriteFile(dir / "SUB/DEEP/RO.TXT", "fixed");
        WriteFile(dir / "lower.txt", "was lower case");
        // A directory entry takes 32 bytes, so 40 files with the folder's own . and .. entries
        // need 42 * 32 = 1344 bytes, which is three sectors.
        for (int i = 0; i < 40; i++)
            WriteFile(dir / ("MANY/F" + std::to_string(i) + ".DAT"), std::to_string(i));
        // 0x6 is hidden (0x2) plus system (0x4). The length 3 leaves out the terminating zero, so
        // DosAttrib gives back exactly "0x6". The host file system must support user attributes,
        // or every test that builds a Tree fails here.
        EXPECT_EQ(0, setxattr((dir / "README.TXT").c_str(), "user.DOSATTRIB", "0x6", 3, 0));
        EXPECT_EQ(0, chmod((dir / "SUB/DEEP/RO.TXT").c_str(), 0444));
        SetTime(dir / "README.TXT", stamp);
        SetTime(dir / "SUB/BIG.BIN", odd);
        // Creating RO.TXT changed the mtime of DEEP itself, so the folder can be stamped only
        // after it has been filled.
        SetTime(dir / "SUB/DEEP", stamp);
    }
};

// Every file's host path below root (DOS names), sorted, folders with a '/' at the end.
void Walk(const std::string& root, const std::string& below, std::vector<std::string>* out) {
    // Depth first: a folder is listed just before its contents. ExpectSameTree compares this order
    // with a plain sort of the whole paths. The two agree for the names in Tree, but a folder SUB
    // beside a file SUB.TXT would part them, because '.' sorts before '/'.
    for (const std::string& name : ListDir(root + "/" + below)) {
        std::string relative = below.empty() ? name : below + "/" + name;
        struct stat st;
        stat((root + "/" + relative).c_str(), &st);
        // The slash at the end is how ExpectSameTree tells folders from files without another
        // stat.
        out->push_back(relative + (S_ISDIR(st.st_mode) ? "/" : ""));
        if (S_ISDIR(st.st_mode)) Walk(root, relative, out);
    }
}

std::vector<std::string> Paths(const std::string& root) {
    std::vector<std::string> paths;
    Walk(root, "", &paths);
    return paths;
}

std::string Upper(std::string s) {
    // toupper is defined only for values of unsigned char and EOF, so a char that may be negative
    // has to be cast first.
    for (char& c : s) c = static_cast<char>(toupper(static_cast<uint8_t>(c)));
    return s;
}

// The tree as read back into `got`: the same files under upper-case names, the same bytes,
// the mtimes cut to even seconds, read-only and hidden-and-system as they were.
void ExpectSameTree(const Tree& tree, const std::string& got, bool attributes) {
    std::vector<std::string> expected;
    for (const std::string& p : Paths(tree.dir.path())) expected.push_back(Upper(p));
    // Upper-casing can change the order: lower.txt comes after SUB by its bytes on the host, but
    // LOWER.TXT belongs before MANY.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Paths(got), expected);
    for (const std::string& p : Paths(tree.dir.path())) {
        // Folders have no bytes to compare, and the time of only one of them was set by Tree; that
        // one is checked after the loop.
        if (p.back() == '/') continue;
        EXPECT_EQ(ReadFile(got + "/" + Upper(p)), ReadFile(tree.dir / p)) << p;
        // Dividing and multiplying as integers drops the odd second: BIG.BIN was stamped 23:59:59
        // and must come back as 23:59:58.
        EXPECT_EQ(MTime(got + "/" + Upper(p)), MTime(tree.dir / p) / 2 * 2) << p;
    }
    // This holds only if the folder's time is put on after its files are written, since each new
    // file in it would move the mtime again.
    EXPECT_EQ(MTime(got + "/SUB/DEEP"), tree.stamp);
    if (!attributes) return;
    EXPECT_TRUE(IsReadOnly(got + "/SUB/DEEP/RO.TXT"));
    // BIG.BIN is the counterexample for both attribute checks: without it, a reader that marked
    // every file read-only or hidden would pass.
    EXPECT_FALSE(IsReadOnly(got + "/SUB/BIG.BIN"));
    EXPECT_EQ(DosAttrib(got + "/README.TXT"), "0x6");
    EXPECT_EQ(DosAttrib(got + "/SUB/BIG.BIN"), "");
}

// One of the two sorts of image that the parameterized tests run over: a partitioned hard disk or
// a bare floppy volume.
struct Kind {
    const char* name;
    bool hardDisk;
    std::string Mtools(const std::string& image) const {
        // mtools takes "image@@offset" for a volume that starts inside a file, here '...@@32256'.
        // A floppy's volume starts at byte 0 and needs no offset. The quotes keep a path with
        // spaces in one shell word.
        return "-i '" + image + (hardDisk ? "@@" + std::to_string(kPartitionOffset) : std::string()) + "'";
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Kind.
// Failure messages then show the name instead of the object's raw bytes.
void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

// The hard disk gets 9 cylinders, 9 * 16 * 63 * 512 = 4644864 bytes. Whatever is added to Tree
// must still fit on a floppy as well, because both kinds are written from it.
bool Write(const Kind& kind, const std::string& image, const std::string& folder, std::string* error) {
    return kind.hardDisk ? WriteHardDiskImage(image.c_str(), folder.c_str(), 9, error)
                         : WriteFloppyImage(image.c_str(), folder.c_str(), error);
}

// fsck.fat's verdict on the volume (a hard disk's partition copied out first); "" when clean.
std::string FsckProblems(const std::string& image, bool hardDisk, const TempDir& scratch) {
    std::string volume = image;
    // fsck.fat is given no offset, so it needs the partition as a file of its own, from byte 32256
    // to the end. The copy stays in the scratch folder as volume.img.
    if (hardDisk) {
        volume = scratch / "volume.img";
        WriteFile(volume, ReadFile(image).substr(kPartitionOffset));
    }
    std::string output;
    int status = RunShell("/usr/sbin/fsck.fat -n '" + volume + "' 2>&1", &output);
    // The exit status alone does not decide: the text is searched too for differences and for
    // remarks on free clusters. "ree cluster" matches both "Free cluster" and "free cluster".
    // Returning the output lets a failed comparison with "" print what fsck.fat said.
    return status == 0 && output.find("differ") == std::string::npos &&
                   output.find("ree cluster") == std::string::npos
               ? ""
               : output;
}

// The tree written as an image of the kind, work/disk.img.
class ImageKinds : public ::testing::TestWithParam<Kind> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so each test below can count on a
    // written image.
    void SetUp() override { ASSERT_TRUE(Write(kind, image, tree.dir.path(), &error)) << error; }

    const Kind& kind = GetParam();
    Tree tree;
    TempDir work;
    // Members are initialized in the order of declaration, so work has to stay above image, whose
    // path is built from it.
    std::string image = work / "disk.img";
    std::string error;
};

TEST_P(ImageKinds, MtoolsAndFsckReadTheTreeWithItsDatesAndAttributes) {
    EXPECT_EQ(FsckProblems(image, kind.hardDisk, work), "");

    // mcopy -m sets each copy's mtime from the entry's date and time, read as local time.
    ASSERT_EQ(0, RunShell("mcopy -s -m -n " + kind.Mtools(image) + " ::/ '" + (work / "mcopy") + "' 2>&1"));
    // The attributes are left out here because mattrib reports them directly from the image below.
    ExpectSameTree(tree, work / "mcopy", false);

    std::string attributes;
    ASSERT_EQ(0, RunShell("mattrib -/ " + kind.Mtools(image) + " :: 2>&1", &attributes));
    // The blanks matter, as mattrib prints each letter in a column of its own. The line for SUB
    // ends in a newline so that it cannot match the path of a file inside that folder.
    for (const char* line :
         {"  A  SH      ::/README.TXT", "  A    R     ::/SUB/DEEP/RO.TXT", "  A          ::/SUB/BIG.BIN",
          "  A          ::/LOWER.TXT", "             ::/SUB\n"})
        EXPECT_NE(attributes.find(line), std::string::npos) << line << " in\n" << attributes;
}

TEST_P(ImageKinds, TheImagesOwnReaderGivesTheTreeBack) {
    ASSERT_TRUE(ExtractImage(image.c_str(), (work / "out").c_str(), &error)) << error;
    ExpectSameTree(tree, work / "out", true);

    // What it reads back it writes again, the same.
    std::string again = work / "again.img";
    // The second image is made from the extracted files, so an attribute or date that the reader
    // lost would be missing here too. Comparing with the first tree still works: a time already
    // cut to an even second is not changed by a second cut.
    ASSERT_TRUE(Write(kind, again, work / "out", &error)) << error;
    ASSERT_TRUE(ExtractImage(again.c_str(), (work / "out2").c_str(), &error)) << error;
    ExpectSameTree(tree, work / "out2", true);
}

TEST_P(ImageKinds, AddingReplacesFilesOfTheSameNameAndFillsFolders) {
    TempDir more;
    zu::MakeDirs(more / "SUB/NEW");
    WriteFile(more / "README.TXT", "a longer text than before, over one cluster: " + Patterned(3000));
    WriteFile(more / "SUB/NEW/ADDED.TXT", "added");
    // Source and destination are the same path, so the image is changed in place. SUB exists in
    // both trees and must be merged, while SUB/NEW is a new folder inside it.
    ASSERT_TRUE(AddFolderToImage(image.c_str(), image.c_str(), more.path().c_str(), &error)) << error;
    // Replacing README.TXT gives up its old cluster and takes several new ones; clusters that were
    // lost or shared in the exchange would show up here.
    EXPECT_EQ(FsckProblems(image, kind.hardDisk, work), "");
    ASSERT_TRUE(ExtractImage(image.c_str(), (work / "out").c_str(), &error)) << error;
    EXPECT_EQ(ReadFile(work / "out/README.TXT"), ReadFile(more / "README.TXT"));
    EXPECT_EQ(DosAttrib(work / "out/README.TXT"), "");  // the new file's attributes
    EXPECT_EQ(ReadFile(work / "out/SUB/NEW/ADDED.TXT"), "added");
    // A file beside the added ones in SUB keeps its bytes, which shows that the folder was added
    // to and not replaced.
    EXPECT_EQ(ReadFile(work / "out/SUB/BIG.BIN"), ReadFile(tree.dir / "SUB/BIG.BIN"));
    EXPECT_EQ(ListDir(work / "out/MANY").size(), 40u);
}

INSTANTIATE_TEST_SUITE_P(FatImage, ImageKinds,
                         ::testing::Values(Kind{"HardDisk", true}, Kind{"Floppy", false}),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             // The name becomes part of the test's name, where GoogleTest allows
                             // only letters, digits and underscores, so a new Kind may not have a
                             // space or a dash in it.
                             return std::string(info.param.name);
                         });

// Reads four bytes, lowest first, as the partition table stores its numbers. Each byte goes
// through uint8_t because a signed char of 0x80 would otherwise widen to 0xFFFFFF80 and overwrite
// the higher bytes. The caller must leave three more bytes after at.
uint32_t Word32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// The MBR's one partition: active, from cylinder 0 head 1 sector 1 (LBA 63) to the last
// sector of the last cylinder, in 16 heads of 63 sectors; its boot sector says the same.
TEST(FatImageTest, HardDiskPartitionHasTheGeometryFreeDosTakes) {
    struct Case {
        int cylinders;
        uint8_t type;
    };
    // Type 0x04 is for FAT16 partitions below 65536 sectors and 0x06 for those from there on. 9
    // cylinders give 9 * 1008 - 63 = 9009 sectors, 130 give 130977. With 260, the last cylinder
    // number no longer fits in eight bits.
    for (Case c : {Case{5, 0x04}, Case{9, 0x04}, Case{130, 0x06}, Case{260, 0x06}}) {
        SCOPED_TRACE(c.cylinders);
        TempDir work, empty;
        std::string image = work / "disk.img";
        std::string error;
        ASSERT_TRUE(WriteHardDiskImage(image.c_str(), empty.path().c_str(), c.cylinders, &error)) << error;
        std::string b = ReadFile(image);
        uint32_t total = static_cast<uint32_t>(c.cylinders) * 16 * 63;
        ASSERT_EQ(b.size(), static_cast<size_t>(total) * 512);
        EXPECT_EQ(static_cast<uint8_t>(b[510]), 0x55);
        EXPECT_EQ(static_cast<uint8_t>(b[511]), 0xAA);
        // The partition table starts at byte 446 and has four entries of 16 bytes, which end at
        // the signature at 510.
        const size_t e = 446;
        EXPECT_EQ(static_cast<uint8_t>(b[e]), 0x80);
        // The length is given because the third byte is zero and would otherwise end the string
        // early. The bytes are head, sector and cylinder.
        EXPECT_EQ(std::string(b, e + 1, 3), std::string("\x01\x01\x00", 3));
        EXPECT_EQ(static_cast<uint8_t>(b[e + 4]), c.type);
        uint32_t last = static_cast<uint32_t>(c.cylinders - 1);
        EXPECT_EQ(static_cast<uint8_t>(b[e + 5]), 15);
        // The sector takes the low six bits and the cylinder's bits 8 and 9 go on top. For 260
        // cylinders last is 259: 259 >> 2 is 64, so this byte is 63 | 0x40 = 0x7F, and the next
        // one holds the low part, 3.
        EXPECT_EQ(static_cast<uint8_t>(b[e + 6]), 63 | ((last >> 2) & 0xC0));
        EXPECT_EQ(static_cast<uint8_t>(b[e + 7]), last & 0xFF);
        EXPECT_EQ(Word32(b, e + 8), 63u);
        // The partition's length leaves out the first track: 5 cylinders are 5040 sectors, of
        // which 4977 belong to the partition.
        EXPECT_EQ(Word32(b, e + 12), total - 63);
        // The other three table entries, bytes 462 to 509, must be empty.
        for (size_t other = e + 16; other < 510; other++) EXPECT_EQ(b[other], 0);

        std::string info;
        ASSERT_EQ(0, RunShell("minfo -i '" + image + "@@32256' :: 2>&1", &info));
        for (std::string line :
             {"sectors per track: 63", "heads: 16", "hidden sectors: 63", "physical drive id: 0x80"})
            EXPECT_NE(info.find(line), std::string::npos) << line << " in\n" << info;
        EXPECT_NE(info.find("FAT16"), std::string::npos) << info;
        if (c.cylinders <= 130) EXPECT_EQ(FsckProblems(image, true, work), "");
    }
}

// The release on a disk of the fewest cylinders the installer's space check accepts.
TEST(FatImageTest, TheReleaseFitsOnNineCylinders) {
    TempDir work, c;
    zu::MakeDirs(c / "INSTALL");
    zu::CopyFile(zu::PackedDosRelease(), c / "INSTALL/ZU-154.EXE");
    std::string image = work / "disk.img";
    std::string error;
    ASSERT_TRUE(WriteHardDiskImage(image.c_str(), c.path().c_str(), 9, &error)) << error;
    std::string copy;
    // Error output is not redirected into copy here, since the captured text has to be the file's
    // bytes and nothing else. Without -t, mtype does not convert them.
    ASSERT_EQ(0, RunShell("mtype -i '" + image + "@@32256' ::/INSTALL/ZU-154.EXE", &copy));
    EXPECT_EQ(copy, ReadFile(zu::PackedDosRelease()));
}

// The FreeDOS diskette with an AUTOEXEC.BAT of our own: its boot sector and the system
// files' entries and bytes exactly as they were, the new file readable, the volume clean.
TEST(FatImageTest, ABootDisketteKeepsItsBootSectorAndSystemFiles) {
    TempDir work, add;
    const std::string autoexec = "@ECHO OFF\r\nC:\r\nCD \\INSTALL\r\nZU-154\r\n";
    WriteFile(add / "AUTOEXEC.BAT", autoexec);
    std::string image = work / "boot.img";
    std::string error;
    ASSERT_TRUE(AddFolderToImage(kBootDiskette, image.c_str(), add.path().c_str(), &error)) << error;
    std::string before = ReadFile(kBootDiskette);
    std::string after = ReadFile(image);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 512), before.substr(0, 512));
    // Directory entries hold the name as eight and three characters padded with blanks, without
    // the dot. The name opens the 32-byte entry, so comparing 32 bytes at the same offset covers
    // the attributes, date, first cluster and size, and also that the entry has not moved.
    for (const char* entry : {"KERNEL  SYS", "COMMAND COM", "CONFIG  SYS"}) {
        size_t at = before.find(entry);
        ASSERT_NE(at, std::string::npos) << entry;
        EXPECT_EQ(after.substr(at, 32), before.substr(at, 32)) << entry;
    }
    // An unchanged entry does not prove unchanged contents, so the files are also read through
    // each image's own cluster chains.
    for (const char* file : {"KERNEL.SYS", "COMMAND.COM"}) {
        std::string was, is;
        ASSERT_EQ(0, RunShell(std::string("mtype -i '") + kBootDiskette + "' ::/" + file, &was));
        ASSERT_EQ(0, RunShell("mtype -i '" + image + "' ::/" + file, &is));
        EXPECT_EQ(is, was) << file;
    }
    std::string typed;
    ASSERT_EQ(0, RunShell("mtype -i '" + image + "' ::/AUTOEXEC.BAT", &typed));
    EXPECT_EQ(typed, autoexec);
    EXPECT_EQ(FsckProblems(image, false, work), "");
    EXPECT_EQ(ReadFile(kBootDiskette), before);
}

// Each refusal names what is at fault and leaves nothing at or beside the image's path.
TEST(FatImageTest, RefusesWhatDosCannotHoldAndLeavesNothingBehind) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, size_t>> files;  // name and size
        bool hardDisk;
        int cylinders;
        const char* reason;
    };
    // Floppy cases leave cylinders at 0, as it is not used for them. 1500000 bytes exceed the
    // 1474560 of a whole 1.44 MB diskette, and 5000000 exceed the 5 * 16 * 63 * 512 = 2580480 of
    // the small disk. The a.txt and A.TXT case needs a host file system that tells the two apart.
    const Case cases[] = {
        {"long base", {{"LONGNAME1.TXT", 1}}, false, 0, "LONGNAME1.TXT: its name is no DOS 8.3 name"},
        {"long extension", {{"A.TEXT", 1}}, false, 0, "no DOS 8.3 name"},
        {"two dots", {{"A.B.C", 1}}, true, 9, "no DOS 8.3 name"},
        {"leading dot", {{".PROFILE", 1}}, false, 0, "no DOS 8.3 name"},
        {"refused character", {{"A+B.TXT", 1}}, false, 0, "no DOS 8.3 name"},
        {"space", {{"A B.TXT", 1}}, false, 0, "no DOS 8.3 name"},
        {"one DOS name twice", {{"a.txt", 1}, {"A.TXT", 1}}, false, 0, "the same DOS name, A.TXT"},
        {"too large", {{"BIG.BIN", 1500000}}, false, 0, "does not fit: \\BIG.BIN needs"},
        {"too large for the disk", {{"BIG.BIN", 5000000}}, true, 5, "does not fit: \\BIG.BIN needs"},
        {"root full", {}, false, 0, "the root folder is full (224 entries)"},
        {"too few cylinders", {}, true, 4, "5 to 1024 cylinders, not 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work, tree;
        for (const auto& f : c.files) WriteFile(tree / f.first, std::string(f.second, 'x'));
        // F0 to F224 are 225 names, one more than the root's 224 entries. The files are empty and
        // take no clusters, so the entries run out before the space does.
        if (std::string(c.what) == "root full")
            for (int i = 0; i < 225; i++) WriteFile(tree / ("F" + std::to_string(i)), "");
        std::string image = work / "disk.img";
        // An older file at the image's path makes both halves visible afterwards: its text must
        // survive the refusal, and the listing must show no temporary file next to it.
        WriteFile(image, "what was there");
        std::string error;
        bool written = c.hardDisk
                           ? WriteHardDiskImage(image.c_str(), tree.path().c_str(), c.cylinders, &error)
                           : WriteFloppyImage(image.c_str(), tree.path().c_str(), &error);
        EXPECT_FALSE(written);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(ReadFile(image), "what was there");
        EXPECT_EQ(ListDir(work.path()), std::vector<std::string>{"disk.img"});
    }
}

// A damaged image is refused with the place named, not read in a loop or out of bounds;
// a folder that already holds something is not extracted into.
TEST(FatImageTest, ExtractRefusesBrokenImagesAndFullFolders) {
    TempDir work, tree;
    WriteFile(tree / "BIG.BIN", Patterned(5000));
    zu::MakeDirs(tree / "SUB");
    std::string image = work / "disk.img";
    std::string error;
    ASSERT_TRUE(WriteHardDiskImage(image.c_str(), tree.path().c_str(), 9, &error)) << error;
    std::string good = ReadFile(image);

    zu::MakeDirs(work / "full");
    WriteFile(work / "full/THERE", "");
    EXPECT_FALSE(ExtractImage(image.c_str(), (work / "full").c_str(), &error));
    EXPECT_NE(error.find("it is not empty"), std::string::npos) << error;

    // The FAT begins right after the one boot sector. On this FAT16 volume an entry is two bytes,
    // so the entry of cluster n lies at fat + 2 * n.
    const size_t fat = kPartitionOffset + 512;
    size_t entry = good.find("BIG     BIN");
    size_t sub = good.find("SUB        ");
    ASSERT_NE(entry, std::string::npos);
    ASSERT_NE(sub, std::string::npos);
    // Bytes 26 and 27 of a directory entry hold the first cluster, low byte first; the size
    // follows at 28.
    uint32_t first = static_cast<uint8_t>(good[entry + 26]) |
                     static_cast<uint32_t>(static_cast<uint8_t>(good[entry + 27])) << 8;
    struct Damage {
        const char* what;
        size_t at;
        std::string bytes;
        const char* reason;
    };
    // BIG.BIN's clusters follow one another, so first + 2 is its third. Pointing that entry back
    // to first closes a loop, and zero marks a free cluster. The size bytes 0, 0, 1, 0 read as
    // 65536, far beyond 5000. Cluster 0 stands for the root. The lengths are explicit because the
    // strings contain zeros.
    const Damage damages[] = {
        {"a chain in a loop", fat + 2 * (first + 2),
         std::string{static_cast<char>(first), static_cast<char>(first >> 8)},
         "\\BIG.BIN: its cluster chain is broken"},
        {"a chain into a free cluster", fat + 2 * (first + 2), std::string("\0\0", 2),
         "\\BIG.BIN: its cluster chain is broken"},
        {"a size beyond the chain", entry + 28, std::string("\0\0\1\0", 4),
         "\\BIG.BIN: its clusters hold fewer bytes"},
        {"a folder at the root's place", sub + 26, std::string("\0\0", 2), "\\SUB: the folder's cluster"},
        {"a name DOS has not", entry, "BIG/    ", "holds an entry whose name is no DOS name"},
        {"no boot signature", 510, std::string("\0\0", 2), "no boot signature"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Each round starts from the good image, so an error can come only from the one damage
        // named in the trace.
        std::string bad = good;
        bad.replace(d.at, d.bytes.size(), d.bytes);
        std::string damaged = work / "damaged.img";
        WriteFile(damaged, bad);
        TempDir out;
        // The folder x does not exist yet, so the refusal cannot be the one for a folder that
        // already holds something.
        EXPECT_FALSE(ExtractImage(damaged.c_str(), (out / "x").c_str(), &error));
        EXPECT_NE(error.find(d.reason), std::string::npos) << error;
    }
}

// On a diskette a folder whose first cluster is an end-of-chain mark (0xFFF) holds no
// chain at all: adding to it or reading it is refused instead of growing it from there.
TEST(FatImageTest, AFolderWithoutAChainIsRefused) {
    TempDir work, tree, more;
    zu::MakeDirs(tree / "SUB");
    // The same folder name in both trees makes the add go into the existing SUB, whose first
    // cluster is about to be spoiled.
    zu::MakeDirs(more / "SUB");
    WriteFile(more / "SUB/NEW.TXT", "new");
    std::string image = work / "floppy.img";
    std::string error;
    ASSERT_TRUE(WriteFloppyImage(image.c_str(), tree.path().c_str(), &error)) << error;
    std::string bytes = ReadFile(image);
    size_t sub = bytes.find("SUB        ");
    ASSERT_NE(sub, std::string::npos);
    // Low byte first, FF 0F is 0xFFF, the 4095 that the message has to name.
    bytes.replace(sub + 26, 2, "\xFF\x0F");
    WriteFile(image, bytes);
    EXPECT_FALSE(AddFolderToImage(image.c_str(), image.c_str(), more.path().c_str(), &error));
    EXPECT_NE(error.find("its cluster chain is broken (it starts at cluster 4095)"), std::string::npos)
        << error;
    // The add had the same path for input and output, so this shows that a refused change leaves
    // the image as it was.
    EXPECT_EQ(ReadFile(image), bytes);
    EXPECT_FALSE(ExtractImage(image.c_str(), (work / "out").c_str(), &error));
    EXPECT_NE(error.find("\\SUB: the folder's cluster"), std::string::npos) << error;
}

// The commands: the image replaces OUT only when it is whole; a wrong call is exit 2.
TEST(FatImageTest, CommandsWriteWholeImagesOrNothing) {
    TempDir work, tree;
    WriteFile(tree / "A.TXT", "a");
    std::string tool = ZU_RELEASE_TOOL_PATH;
    std::string out = work / "disk.img";
    WriteFile(out, "old");
    // A single bad name beside the valid A.TXT must stop the whole image.
    WriteFile(tree / "TOO-LONG-NAME", "");
    std::string message;
    EXPECT_EQ(1, RunShell(tool + " image hd '" + out + "' '" + tree.path() + "' 2>&1", &message));
    EXPECT_NE(
        message.find("zu154-release image: " + tree.path() + "/TOO-LONG-NAME: its name is no DOS 8.3 name"),
        std::string::npos)
        << message;
    EXPECT_EQ(ReadFile(out), "old");
    EXPECT_EQ(ListDir(work.path()), std::vector<std::string>{"disk.img"});
    // With the bad name gone, the same folder is now accepted.
    unlink((tree / "TOO-LONG-NAME").c_str());

    EXPECT_EQ(0,
              RunShell(tool + " image hd '" + out + "' '" + tree.path() + "' --cylinders 9 2>&1", &message))
        << message;
    EXPECT_EQ(ReadFile(out).size(), static_cast<size_t>(9 * 16 * 63 * 512));
    EXPECT_EQ(0, RunShell(tool + " image floppy '" + (work / "a.img") + "' '" + tree.path() + "' --boot " +
                              kBootDiskette + " 2>&1",
                          &message))
        << message;
    // A.TXT is already in a.img from the step before, so this add replaces it.
    EXPECT_EQ(0,
              RunShell(tool + " image add '" + (work / "a.img") + "' '" + tree.path() + "' 2>&1", &message))
        << message;
    EXPECT_EQ(
        0, RunShell(tool + " image extract '" + (work / "a.img") + "' '" + (work / "x") + "' 2>&1", &message))
        << message;
    EXPECT_EQ(ReadFile(work / "x/A.TXT"), "a");
    // KERNEL.SYS is not in the folder; it can come only from the diskette given with --boot.
    EXPECT_TRUE(FileExists(work / "x/KERNEL.SYS"));
    // The inner parentheses keep the macro from taking the commas in the braces as separate
    // arguments.
    EXPECT_EQ(ListDir(work.path()), (std::vector<std::string>{"a.img", "disk.img", "x"}));

    // Missing operands, an option without its value, a value that is no number and an unknown kind
    // all count as wrong calls. Exit 2 sets them apart from the exit 1 of the refused folder
    // above.
    for (const char* call :
         {"image hd OUT DIR --cylinders", "image hd OUT DIR --cylinders x", "image floppy OUT",
          "image floppy OUT DIR --boot", "image cd OUT DIR", "image extract IMG"})
        EXPECT_EQ(2, RunShell(tool + " " + call + " 2>/dev/null")) << call;
}

}  // namespace
