// A drive on a read-only file system (a mounted CD, a read-only bind mount): it is a
// read-only medium, it reads as any drive does, and every write the host refuses with
// EROFS is the DOS refusal of a write, error 5.
#include <functional>
#include <string>

#include "support/read_only_mount.h"
#include "unit/base/dos_world_fixture.h"

namespace zu {
namespace {

class DosReadOnlyDrive : public DosWorldTest {
protected:
    void SetUp() override {
        if (!ReadOnlyMountRefusal().empty()) GTEST_SKIP() << ReadOnlyMountRefusal();
        DosWorldTest::SetUp();
        WriteFile(d / "FILE.TXT", "content");
        MakeDirs(d / "SUB");
    }
    // What body returns when it runs in a DOS world whose drive D: is read-only.
    std::string WithDReadOnly(const std::function<std::string()>& body) {
        std::string text;
        EXPECT_TRUE(RunWithReadOnlyMounts(
            {d.path()},
            [&] {
                InitWorld();
                return body();
            },
            &text))
            << text;
        return text;
    }
};

std::string Outcome(DosResult r) { return r.failed ? "error " + std::to_string(r.value) : "done"; }

TEST_F(DosReadOnlyDrive, IsAReadOnlyMediumAndNoOtherDriveIs) {
    auto media = [] {
        std::string found;
        for (uint8_t drive : {2, 3, 4, 25}) found += DosIsReadOnlyMedium(drive) ? 'R' : '-';
        return found;
    };
    EXPECT_EQ("-R--", WithDReadOnly(media)) << "C:, D:, and the unmapped E: and Z:";
    EXPECT_EQ("----", media()) << "D: writable again outside the mount";
}

TEST_F(DosReadOnlyDrive, ReadsButRefusesEveryWriteWithError5) {
    const struct {
        const char* name;
        std::function<DosResult()> call;
        const char* outcome;
    } cases[] = {
        {"open to read", [] { return DosOpen("D:\\FILE.TXT", kOpenReadOnly); }, "done"},
        {"search",
         [] {
             DosFindData found;
             return DosFindFirst("D:\\*.TXT", kAttrArchive, &found);
         },
         "done"},
        {"create a new file", [] { return DosCreate("D:\\NEW.TXT", kAttrArchive); }, "error 5"},
        {"create over a file", [] { return DosCreate("D:\\FILE.TXT", kAttrArchive); }, "error 5"},
        {"open to write", [] { return DosOpen("D:\\FILE.TXT", kOpenReadWrite); }, "error 5"},
        {"delete", [] { return DosDelete("D:\\FILE.TXT"); }, "error 5"},
        {"rename", [] { return DosRename("D:\\FILE.TXT", "D:\\MOVED.TXT"); }, "error 5"},
        {"make a directory", [] { return DosMakeDirectory("D:\\NEW"); }, "error 5"},
        {"make read-only", [] { return DosSetAttributes("D:\\FILE.TXT", kAttrReadOnly); }, "error 5"},
        {"make hidden", [] { return DosSetAttributes("D:\\FILE.TXT", kAttrHidden); }, "error 5"},
    };
    std::string expected;
    for (const auto& c : cases) expected += std::string(c.name) + ": " + c.outcome + "\n";
    EXPECT_EQ(expected, WithDReadOnly([&cases] {
                  std::string found;
                  for (const auto& c : cases) found += std::string(c.name) + ": " + Outcome(c.call()) + "\n";
                  return found;
              }));
    EXPECT_EQ((std::vector<std::string>{"FILE.TXT", "SUB"}), ListDir(d.path()));
    EXPECT_EQ("content", ReadFile(d / "FILE.TXT"));
}

}  // namespace
}  // namespace zu
