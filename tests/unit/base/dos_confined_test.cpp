// The DOS world stays inside its drives: every operation refuses a name that leads outside
// the drive's folder through a symbolic link (error 5) and leaves what is outside as it
// was, searches skip such names, links that stay inside are followed (with openat2), and
// only regular files open as files.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <tuple>

#include "platform/host/dos_faults.h"
#include "unit/base/dos_world_fixture.h"

namespace zu {
namespace {

namespace fs = std::filesystem;

// Everything below a folder: each name with its type, mode, DOS attribute text and content.
std::string TreeOf(const std::string& folder) {
    std::string tree;
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat st;
        lstat(name.c_str(), &st);
        char attribute[32] = "";
        ssize_t n = lgetxattr(name.c_str(), "user.DOSATTRIB", attribute, sizeof attribute - 1);
        attribute[n > 0 ? n : 0] = 0;
        tree +=
            name.substr(folder.size()) + " mode " + std::to_string(st.st_mode) + " attr '" + attribute + "'";
        if (S_ISREG(st.st_mode)) tree += " '" + ReadFile(name) + "'";
        tree += "\n";
    }
    return tree;
}

// Drive C: holds links to a folder outside every drive, and links that stay inside.
class DosConfined : public DosWorldTest {
public:
    TempDir outside;

    void SetUp() override {
        MakeDirs(outside / "dir");
        WriteFile(outside / "victim.txt", "outside");
        setxattr((outside / "victim.txt").c_str(), "user.DOSATTRIB", "0x2", 3, 0);
        WriteFile(outside / "ro.txt", "read-only outside");
        chmod((outside / "ro.txt").c_str(), 0444);
        WriteFile(outside / "dir/VICTIM.TXT", "outside too");
        MakeDirs(outside / "dir/DEEP");
        WriteFile(outside / "dir/DEEP/VICTIM.TXT", "outside and deeper");
        // Each program leaves a mark in the folder it runs in; the outside one, outside too.
        WriteFile(outside / "prog.sh", "#!/bin/sh\ntouch ran '" + (outside / "ran") + "'\n");
        chmod((outside / "prog.sh").c_str(), 0755);
        MakeFile("INPROG.SH", "#!/bin/sh\ntouch ran\n");
        chmod((c / "INPROG.SH").c_str(), 0755);
        MakeFile("A.TXT", "inside");
        MakeDirs(c / "SUB");
        MakeFile("SUB/B.TXT", "inside below");
        MakeDirs(c / "WORK");
        MakeDirs(c / "SUB/WORK/DEEP");

        Link(outside / "victim.txt", "OUT.TXT");
        Link(fs::relative(outside / "victim.txt", c.path()), "REL.TXT");
        Link("REL.TXT", "CHAIN.TXT");  // inside, to a link that leads out
        Link(outside / "ro.txt", "RO.TXT");
        Link(outside / "dir", "OUTDIR");
        Link(fs::relative(outside / "dir", c.path()), "RELDIR");
        Link(outside / "prog.sh", "PROG.SH");
        Link("A.TXT", "IN.TXT");
        Link("SUB", "INDIR");
        Link("SUB/../A.TXT", "UPIN.TXT");  // climbs, and stays inside
        DosWorldTest::SetUp();
    }

    void Link(const std::string& target, const std::string& below) {
        ASSERT_EQ(0, symlink(target.c_str(), (c / below).c_str())) << below;
    }
    // The folder below drive C: (and all it holds) gives way to a link to the outside folder.
    void ReplaceWithLinkOutside(const std::string& below) {
        ASSERT_GT(fs::remove_all(c / below), 0u) << below;
        Link(outside / "dir", below);
    }
};

DosResult Exec(const char* program) {
    uint8_t tail[2] = {0, 13};
    return DosExec(program, tail);
}

DosResult FindFirst(const char* pattern) {
    DosFindData dta;
    return DosFindFirst(pattern, kAttrArchive, &dta);
}

struct Operation {
    const char* name;
    std::function<DosResult(DosConfined&)> run;
    bool staysInside;  // it meets only links that stay inside: followed, unless every link is refused
    uint16_t refusal;
};

const Operation kOperations[] = {
    {"OpenAbsoluteLink", [](DosConfined&) { return DosOpen("C:\\OUT.TXT", kOpenReadOnly); }},
    {"OpenRelativeLink", [](DosConfined&) { return DosOpen("C:\\REL.TXT", kOpenReadOnly); }},
    {"OpenChainOfLinks", [](DosConfined&) { return DosOpen("C:\\CHAIN.TXT", kOpenReadOnly); }},
    {"OpenReadWrite", [](DosConfined&) { return DosOpen("C:\\OUT.TXT", kOpenReadWrite); }},
    {"OpenInLinkedFolder", [](DosConfined&) { return DosOpen("C:\\OUTDIR\\VICTIM.TXT", kOpenReadOnly); }},
    {"CreateOverLink", [](DosConfined&) { return DosCreate("C:\\OUT.TXT", 0); }},
    {"CreateOverRelativeLink", [](DosConfined&) { return DosCreate("C:\\REL.TXT", 0); }},
    {"CreateInLinkedFolder", [](DosConfined&) { return DosCreate("C:\\OUTDIR\\NEW.TXT", 0); }},
    {"CreateInRelativeLinkedFolder", [](DosConfined&) { return DosCreate("C:\\RELDIR\\NEW.TXT", 0); }},
    {"DeleteLink", [](DosConfined&) { return DosDelete("C:\\OUT.TXT"); }},
    {"DeleteInLinkedFolder", [](DosConfined&) { return DosDelete("C:\\OUTDIR\\VICTIM.TXT"); }},
    {"RenameIntoTheDrive", [](DosConfined&) { return DosRename("C:\\OUTDIR\\VICTIM.TXT", "C:\\MOVED.TXT"); }},
    {"RenameOutOfTheDrive", [](DosConfined&) { return DosRename("C:\\A.TXT", "C:\\OUTDIR\\A.TXT"); }},
    {"GetAttributes", [](DosConfined&) { return DosGetAttributes("C:\\OUT.TXT"); }},
    {"ClearReadOnly", [](DosConfined&) { return DosSetAttributes("C:\\RO.TXT", 0); }},
    {"SetHiddenAndSystem",
     [](DosConfined&) { return DosSetAttributes("C:\\OUT.TXT", kAttrHidden | kAttrSystem); }},
    {"MakeDirectoryInLinkedFolder", [](DosConfined&) { return DosMakeDirectory("C:\\OUTDIR\\SUB"); }},
    {"ChangeIntoLinkedFolder", [](DosConfined&) { return DosChangeDirectory("C:\\OUTDIR"); }},
    {"SearchLinkedFolder", [](DosConfined&) { return FindFirst("C:\\OUTDIR\\*.*"); }},
    {"FindLinkByItsName", [](DosConfined&) { return FindFirst("C:\\RO.TXT"); }, false, kDosNoMoreFiles},
    {"RunLinkedProgram", [](DosConfined&) { return Exec("C:\\PROG.SH"); }},
    {"RunInCurrentDirNowALink",
     [](DosConfined& t) {
         DosChangeDirectory("C:\\WORK");
         t.ReplaceWithLinkOutside("WORK");
         return Exec("C:\\INPROG.SH");
     }},
    // The link in the middle of the path: neither the first component nor the last.
    {"OpenInCurrentDirBelowALink",
     [](DosConfined& t) {
         DosChangeDirectory("C:\\SUB\\WORK\\DEEP");
         t.ReplaceWithLinkOutside("SUB/WORK");
         return DosOpen("VICTIM.TXT", kOpenReadOnly);
     }},
    {"OpenInsideLink", [](DosConfined&) { return DosOpen("C:\\IN.TXT", kOpenReadOnly); }, true},
    {"OpenLinkThatClimbsInside", [](DosConfined&) { return DosOpen("C:\\UPIN.TXT", kOpenReadOnly); }, true},
    {"OpenInInsideLinkedFolder", [](DosConfined&) { return DosOpen("C:\\INDIR\\B.TXT", kOpenReadOnly); },
     true},
};

void PrintTo(const Operation& op, std::ostream* out) { *out << op.name; }

// Each operation on a fresh drive, resolved by openat2 and by the walk of kernels without it.
class DosConfinedOperation : public DosConfined,
                             public ::testing::WithParamInterface<std::tuple<Operation, bool>> {};

TEST_P(DosConfinedOperation, RefusesWhatLeadsOutsideAndLeavesItAsItWas) {
    const Operation& op = std::get<0>(GetParam());
    bool withoutOpenat2 = std::get<1>(GetParam());
    DosWorldResolveWithoutOpenat2(withoutOpenat2);
    std::string before = TreeOf(outside.path());
    DosResult r = op.run(*this);
    EXPECT_EQ(before, TreeOf(outside.path()));
    if (op.staysInside && !withoutOpenat2) {
        EXPECT_FALSE(r.failed) << "DOS error " << r.value;
    } else {
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(op.refusal != 0 ? op.refusal : kDosAccessDenied, r.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, DosConfinedOperation,
                         ::testing::Combine(::testing::ValuesIn(kOperations), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<DosConfinedOperation::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "NoOpenat2" : "");
                         });

TEST_F(DosConfined, SearchesSkipNamesThatLeadOutside) {
    EXPECT_EQ((std::vector<std::string>{"A.TXT", "IN.TXT", "INDIR", "INPROG.SH", "SUB", "UPIN.TXT", "WORK"}),
              FindAll("C:\\*.*", kAttrArchive | kAttrDirectory));
    DosWorldResolveWithoutOpenat2(true);
    EXPECT_EQ((std::vector<std::string>{"A.TXT", "INPROG.SH", "SUB", "WORK"}),
              FindAll("C:\\*.*", kAttrArchive | kAttrDirectory));
}

// ---- Only regular files are files ----------------------------------------------------------

// Runs op in a child, so that an operation that blocks shows as such instead of hanging the
// test (the alarm only ends a child that would never return); "error N" or "success".
std::string Outcome(const std::function<DosResult()>& op) {
    pid_t child = fork();
    if (child == 0) {
        alarm(20);
        DosResult r = op();
        _exit(r.failed ? (r.value & 0x7F) : 0x80);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "blocked (signal " + std::to_string(WTERMSIG(status)) + ")";
    int code = WEXITSTATUS(status);
    return code == 0x80 ? "success" : "error " + std::to_string(code);
}

struct SpecialFile {
    const char* name;
    std::function<std::string(const std::string& path)> make;  // "" or why it cannot be made
};
void PrintTo(const SpecialFile& c, std::ostream* os) { *os << c.name; }

std::string MakeSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return "the socket path is too long";
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound ? "" : "cannot bind a socket";
}

const SpecialFile kSpecialFiles[] = {
    {"Fifo", [](const std::string& path) { return mkfifo(path.c_str(), 0666) == 0 ? "" : "mkfifo failed"; }},
    {"Socket", MakeSocket},
    {"DeviceNode",
     [](const std::string& path) -> std::string {
         if (geteuid() != 0) return "making a device node (mknod) takes root";
         return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? "" : "mknod failed";
     }},
};

class DosSpecialFile : public DosWorldTest, public ::testing::WithParamInterface<SpecialFile> {};

// Every place the installer expects a file: opened to read, opened to write, created (the
// state file, the probe, an entry); each refused at once, and no search lists the name.
TEST_P(DosSpecialFile, IsRefusedAtOnceWhereAFileIsExpectedAndNeverListed) {
    MakeFile("FILE.TXT", "a file");
    std::string why = GetParam().make(c / "CONFIG.SYS");
    if (!why.empty()) GTEST_SKIP() << why;
    struct Case {
        const char* what;
        std::function<DosResult()> run;
    } cases[] = {
        {"open read-only", [] { return DosOpen("C:\\CONFIG.SYS", kOpenReadOnly); }},
        {"open read/write", [] { return DosOpen("C:\\config.sys", kOpenReadWrite); }},
        {"open write-only", [] { return DosOpen("C:\\CONFIG.SYS", 0x41); }},
        {"create", [] { return DosCreate("C:\\CONFIG.SYS", 0); }},
    };
    for (const Case& k : cases) EXPECT_EQ("error 5", Outcome(k.run)) << k.what;
    EXPECT_EQ(std::vector<std::string>{"FILE.TXT"}, FindAll("C:\\*.*", 0x37));
    uint16_t error = 0;
    EXPECT_TRUE(FindAll("C:\\CONFIG.SYS", 0x37, &error).empty());
    EXPECT_EQ(kDosNoMoreFiles, error);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DosSpecialFile, ::testing::ValuesIn(kSpecialFiles),
                         [](const ::testing::TestParamInfo<SpecialFile>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zu
