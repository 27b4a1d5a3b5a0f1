// The release ZIP's check record end to end: the release tool's stamp and verify on ZIP
// archives made with zip, and the terms, release-directory, test and failure screens in
// whole runs of the scripted console.
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/param_names.h"
#include "support/scenario.h"

namespace zu {
namespace {

const int kExitScriptEnded = 3;
const std::string kTool = ZU_RELEASE_TOOL_PATH;
const int kCommentBytes = 70;
const uint8_t kEmphasisColour = 0x0E;  // StyleEmphasis on a colour display

std::string Quote(const std::string& path) { return "'" + path + "'"; }

int Tool(const std::string& command, const std::string& zip, std::string* output = nullptr) {
    std::string text;
    int status = RunShell(Quote(kTool) + " " + command + " " + Quote(zip) + " 2>&1", &text);
    if (output != nullptr) *output = text;
    return status;
}

// A ZIP of the sample release, made with zip into folder/name.
std::string ZipSample(const TempDir& folder, const std::string& name = "ZU-154.ZIP") {
    std::string zip = folder / name;
    EXPECT_EQ(0, RunShell("cd " + Quote(SampleDir()) + " && zip -q -X -9 " + Quote(zip) + " * 2>&1"));
    return zip;
}

void FlipByte(const std::string& path, size_t offset) {
    std::string bytes = ReadFile(path);
    ASSERT_LT(offset, bytes.size());
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x20);
    WriteFile(path, bytes);
}

bool UnzipAccepts(const std::string& zip) {
    return RunShell("unzip -tq " + Quote(zip) + " >/dev/null 2>&1") == 0;
}

// ---- The release tool -------------------------------------------------------------------

TEST(StampTool, AStampedZipVerifiesAndStaysValid) {
    TempDir folder;
    std::string zip = ZipSample(folder);
    size_t unstamped = ReadFile(zip).size();
    std::string output;
    ASSERT_EQ(0, Tool("stamp", zip, &output)) << output;
    std::string stamped = ReadFile(zip);
    ASSERT_EQ(unstamped + kCommentBytes, stamped.size());
    EXPECT_EQ("ZU154", stamped.substr(stamped.size() - kCommentBytes, 5));
    EXPECT_EQ(0, Tool("verify", zip, &output)) << output;
    EXPECT_NE(std::string::npos, output.find("passed")) << output;
    EXPECT_TRUE(UnzipAccepts(zip));
    // Stamping again replaces the record instead of adding one.
    ASSERT_EQ(0, Tool("stamp", zip, &output)) << output;
    EXPECT_EQ(stamped, ReadFile(zip));
}

// Older comments shorter and longer than the record.
class ExistingComment : public ::testing::TestWithParam<std::string> {};

TEST_P(ExistingComment, IsReplaced) {
    TempDir folder;
    std::string zip = ZipSample(folder);
    size_t unstamped = ReadFile(zip).size();
    ASSERT_EQ(0, RunShell("echo '" + GetParam() + "' | zip -q -z " + Quote(zip)));
    ASSERT_GT(ReadFile(zip).size(), unstamped);
    std::string output;
    ASSERT_EQ(0, Tool("stamp", zip, &output)) << output;
    EXPECT_EQ(unstamped + kCommentBytes, ReadFile(zip).size());
    EXPECT_EQ(0, Tool("verify", zip, &output)) << output;
    EXPECT_TRUE(UnzipAccepts(zip));
}

INSTANTIATE_TEST_SUITE_P(StampTool, ExistingComment,
                         ::testing::Values("an older comment of some length", std::string(300, 'c')),
                         zu::PrintedName());

// Offsets from the start of the record (negative: covered bytes before it).
class ChangedByte : public ::testing::TestWithParam<long> {};

TEST_P(ChangedByte, AnyChangeInTheCoveredBytesFailsTheTest) {
    TempDir folder;
    std::string zip = ZipSample(folder);
    ASSERT_EQ(0, Tool("stamp", zip));
    long size = static_cast<long>(ReadFile(zip).size());
    long offset = GetParam() >= 0 ? GetParam() : size - kCommentBytes + GetParam();
    FlipByte(zip, static_cast<size_t>(offset));
    std::string output;
    EXPECT_NE(0, Tool("verify", zip, &output)) << "offset " << offset << "\n" << output;
    EXPECT_NE(std::string::npos, output.find("FAILED")) << output;
}

INSTANTIATE_TEST_SUITE_P(Covered, ChangedByte,
                         ::testing::Values(0L,      // the first byte of the archive
                                           20000L,  // inside the compressed data
                                           -30L,    // the end-of-central-directory record
                                           -3L),
                         zu::PrintedName());  // the last covered byte, just before the comment length

TEST(StampTool, TheNoteAfterTheCheckValuesIsNotCovered) {
    TempDir folder;
    std::string zip = ZipSample(folder);
    ASSERT_EQ(0, Tool("stamp", zip));
    FlipByte(zip, ReadFile(zip).size() - 10);
    std::string output;
    EXPECT_EQ(0, Tool("verify", zip, &output)) << output;
}

TEST(StampTool, RefusesAnArchiveTooLongForTheRecord) {
    TempDir folder;
    std::string zip = folder / "BIG.ZIP";
    ASSERT_EQ(0, RunShell("head -c 1100000 /dev/urandom > " + Quote(folder / "noise.bin") + " && cd " +
                          Quote(folder.path()) + " && zip -q -0 BIG.ZIP noise.bin"));
    std::string before = ReadFile(zip);
    std::string output;
    EXPECT_NE(0, Tool("stamp", zip, &output));
    EXPECT_NE(std::string::npos, output.find("too long")) << output;
    EXPECT_EQ(before, ReadFile(zip)) << "a refused archive must stay as it was";
}

TEST(StampTool, RefusesAFileThatIsNotAZip) {
    TempDir folder;
    std::string file = folder / "NOTES.ZIP";
    WriteFile(file, std::string(5000, 'x'));
    std::string output;
    EXPECT_NE(0, Tool("stamp", file, &output));
    EXPECT_NE(std::string::npos, output.find("not a ZIP")) << output;
    EXPECT_EQ(std::string(5000, 'x'), ReadFile(file));
}

TEST(StampTool, RefusesAnArchiveWithoutADosPath) {
    // A ';' would split the drive map the tool gives the DOS world.
    TempDir folder;
    MakeDirs(folder / "a;b");
    std::string zip = ZipSample(folder);
    std::string moved = folder / "a;b/ZU-154.ZIP";
    ASSERT_EQ(0, rename(zip.c_str(), moved.c_str()));
    std::string before = ReadFile(moved);
    std::string output;
    EXPECT_NE(0, Tool("stamp", moved, &output));
    EXPECT_NE(std::string::npos, output.find("no DOS path")) << output;
    EXPECT_EQ(before, ReadFile(moved));
}

// The stamped archive is written beside the archive and takes its name once whole. When
// that fails (here at a file-size limit) the archive stays as it was, with its older comment,
// and nothing is left beside it: also when the limit lies a few bytes past the archive's
// size, so that the stamped bytes had already reached beyond its end when the write failed.
struct StampLimitCase {
    const char* name;
    const char* comment;  // the archive's comment before the stamp, "" for none
    int pastTheSize;      // the file-size limit, less the archive's size
};
void PrintTo(const StampLimitCase& c, std::ostream* os) { *os << c.name; }

class FailedStampWrite : public ::testing::TestWithParam<StampLimitCase> {};

TEST_P(FailedStampWrite, LeavesTheArchiveAsItWas) {
    const StampLimitCase& c = GetParam();
    TempDir folder;
    std::string zip = ZipSample(folder);
    if (c.comment[0] != 0)
        ASSERT_EQ(0, RunShell(std::string("echo '") + c.comment + "' | zip -q -z " + Quote(zip)));
    std::string before = ReadFile(zip);
    std::string output;
    int status = RunShell("prlimit --fsize=" + std::to_string(before.size() + c.pastTheSize) + " " +
                              Quote(kTool) + " stamp " + Quote(zip) + " 2>&1",
                          &output);
    EXPECT_EQ(1, status) << output;
    EXPECT_NE(std::string::npos, output.find("cannot write")) << output;
    EXPECT_EQ(before, ReadFile(zip));
    EXPECT_TRUE(UnzipAccepts(zip));
    EXPECT_EQ(ListDir(folder.path()), std::vector<std::string>{"ZU-154.ZIP"});
}

// Killed at any of its writes (strace delivers SIGKILL as the write starts), stamp leaves
// the archive byte for byte as it was: the writes go to the copy that would replace it.
TEST(StampTool, KilledAtAnyWriteLeavesTheArchiveAsItWas) {
    if (RunShell("command -v strace >/dev/null") != 0)
        GTEST_SKIP() << "strace is missing (tools/setup.sh installs it)";
    TempDir folder;
    std::string zip = ZipSample(folder);
    const std::string before = ReadFile(zip);
    for (int nth = 1; nth <= 9; nth++) {
        SCOPED_TRACE(nth);
        int status =
            RunShell("strace -qq -f -o /dev/null -e trace=pwrite64 -e inject=pwrite64:signal=KILL:when=" +
                     std::to_string(nth) + " " + Quote(kTool) + " stamp " + Quote(zip) + " >/dev/null 2>&1");
        EXPECT_NE(0, status);
        EXPECT_TRUE(ReadFile(zip) == before);
        RunShell("rm -f " + Quote(zip) + ".*");
    }
}

INSTANTIATE_TEST_SUITE_P(StampTool, FailedStampWrite,
                         ::testing::Values(StampLimitCase{"at the size", "", 0},
                                           StampLimitCase{"at the size, an older comment", "an older comment",
                                                          0},
                                           StampLimitCase{"5 bytes past the size", "", 5}),
                         zu::PrintedName());

// The archive is only read: a read-only copy, as any CD gives, passes.
TEST(VerifyTool, PassesAReadOnlyArchive) {
    TempDir folder;
    std::string zip = ZipSample(folder);
    ASSERT_EQ(0, Tool("stamp", zip));
    chmod(zip.c_str(), 0444);
    EXPECT_EQ(0, Tool("verify", zip));
}

// The tool reads the archive through a drive made of its folder; a folder that cannot be a
// drive (a blank at the end of its name) is said to be so, not reported as a missing archive.
TEST(VerifyTool, AnArchiveWhoseFolderCannotBeADriveIsNotTested) {
    TempDir folder;
    std::string zip = ZipSample(folder);
    ASSERT_EQ(0, Tool("stamp", zip));
    MakeDirs(folder / "blank at end ");
    std::string moved = folder / "blank at end /ZU-154.ZIP";
    ASSERT_EQ(0, rename(zip.c_str(), moved.c_str()));
    std::string output;
    EXPECT_EQ(1, Tool("verify", moved, &output)) << output;
    EXPECT_NE(std::string::npos, output.find("cannot be tested")) << output;
    EXPECT_EQ(1, Tool("stamp", moved, &output)) << output;
    EXPECT_NE(std::string::npos, output.find("has no DOS path")) << output;
}

// Archives that carry no record as stamp writes it: verify says so instead of reporting
// check values read from whatever the last bytes hold.
struct NoRecordCase {
    const char* name;
    std::function<void(const std::string& zip)> make;  // from a ZIP of the sample
};
void PrintTo(const NoRecordCase& c, std::ostream* os) { *os << c.name; }

class NoRecord : public ::testing::TestWithParam<NoRecordCase> {};

TEST_P(NoRecord, IsReportedAndFails) {
    TempDir folder;
    std::string zip = ZipSample(folder);
    GetParam().make(zip);
    std::string output;
    EXPECT_EQ(1, Tool("verify", zip, &output)) << output;
    EXPECT_NE(std::string::npos, output.find("no integrity record")) << output;
    EXPECT_NE(std::string::npos, output.find("FAILED")) << output;
}

INSTANTIATE_TEST_SUITE_P(
    VerifyTool, NoRecord,
    ::testing::Values(
        NoRecordCase{"Unstamped", [](const std::string&) {}},
        NoRecordCase{"AnotherComment",
                     [](const std::string& zip) {
                         ASSERT_EQ(0,
                                   RunShell("echo 'the distributor says hello' | zip -q -z " + Quote(zip)));
                     }},
        NoRecordCase{"RecordReplacedByAComment",
                     [](const std::string& zip) {
                         ASSERT_EQ(0, Tool("stamp", zip));
                         ASSERT_EQ(0, RunShell("printf '%70s' comment | zip -q -z " + Quote(zip)));
                     }},
        NoRecordCase{"NotAZip", [](const std::string& zip) { WriteFile(zip, std::string(5000, 'x')); }},
        NoRecordCase{"ShorterThanARecord", [](const std::string& zip) { WriteFile(zip, "PK"); }}),
    [](const ::testing::TestParamInfo<NoRecordCase>& info) { return std::string(info.param.name); });

// A stamped archive changed only outside the covered bytes. The installer's own window
// lets up to 8 KB before the record go unchecked, so its test still passes on each; verify
// also wants the covered part to reach up to the record, as stamp writes it, and says that
// this is what fails.
struct SpliceCase {
    const char* name;
    std::function<void(const TempDir& folder, std::string& archive)> splice;  // the stamped bytes
    const char* fault;
};
void PrintTo(const SpliceCase& c, std::ostream* os) { *os << c.name; }

class SplicedArchive : public ::testing::TestWithParam<SpliceCase> {};

// The offsets of a stamped archive's tail: the comment length field and the record.
size_t CommentLengthAt(const std::string& archive) { return archive.size() - kCommentBytes - 2; }

void SetLe16(std::string& bytes, size_t at, size_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

TEST_P(SplicedArchive, FailsVerifyOnTheCoveredPart) {
    TempDir folder;
    std::string zip = ZipSample(folder);
    ASSERT_EQ(0, Tool("stamp", zip));
    std::string archive = ReadFile(zip);
    GetParam().splice(folder, archive);
    WriteFile(zip, archive);
    std::string output;
    EXPECT_EQ(1, Tool("verify", zip, &output)) << output;
    EXPECT_NE(std::string::npos, output.find(GetParam().fault)) << output;
    EXPECT_EQ(std::string::npos, output.find("check values differ")) << "the installer's test passes:\n"
                                                                     << output;
    EXPECT_NE(std::string::npos, output.find("FAILED")) << output;
}

INSTANTIATE_TEST_SUITE_P(
    VerifyTool, SplicedArchive,
    ::testing::Values(
        SpliceCase{"BytesBeforeTheRecord",
                   [](const TempDir&, std::string& archive) {
                       size_t lengthAt = CommentLengthAt(archive);
                       archive.insert(lengthAt + 2, std::string(100, 'j'));
                       SetLe16(archive, lengthAt, 100 + kCommentBytes);
                   },
                   "where the record's comment length starts"},
        SpliceCase{"AnExtraEntry",
                   // A second archive of one entry between the covered part and the record,
                   // its offsets moved past what comes before it: unzip sees that entry.
                   [](const TempDir& folder, std::string& archive) {
                       ASSERT_EQ(
                           0, RunShell("cd " + Quote(folder.path()) +
                                       " && echo 'format c:' > EXTRA.BAT && zip -q -X EXTRA.ZIP EXTRA.BAT"));
                       std::string extra = ReadFile(folder / "EXTRA.ZIP");
                       std::string record = archive.substr(archive.size() - kCommentBytes);
                       size_t lengthAt = CommentLengthAt(archive);
                       SetLe16(archive, lengthAt, 0);
                       archive.resize(lengthAt + 2);
                       SetLe16(extra, extra.size() - 2, kCommentBytes);
                       archive += extra + record;
                       WriteFile(folder / "SPLICED.ZIP", archive);
                       ASSERT_EQ(0, RunShell("zip -q -A " + Quote(folder / "SPLICED.ZIP") + " && unzip -l " +
                                             Quote(folder / "SPLICED.ZIP") + " | grep -q EXTRA.BAT"));
                       archive = ReadFile(folder / "SPLICED.ZIP");
                   },
                   "where the record's comment length starts"},
        SpliceCase{"CommentLengthChanged",
                   [](const TempDir&, std::string& archive) {
                       SetLe16(archive, CommentLengthAt(archive), kCommentBytes + 1);
                   },
                   "comment length before the record is not 70"}),
    [](const ::testing::TestParamInfo<SpliceCase>& info) { return std::string(info.param.name); });

// ---- Whole runs -----------------------------------------------------------------------------

// Replaces the 56-cell directory field with text and ends editing with key.
std::string TypeDir(const std::string& text, const std::string& key) {
    std::string keys = "wait";
    for (int i = 0; i < 56; i++) keys += " <Del>";
    std::string quoted;
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return keys + " \"" + quoted + "\" " + key + "\n";
}

const std::string kToTerms = kPassAttract;
const std::string kToReleaseDir = std::string(kPassAttract) + kAgreeTerms;

// Row 15 of the release-directory screen and of the install-directory screen.
bool ShowsReleaseDirScreen(const Screen& s) {
    return s.Text(15, 11, 39) == "DIRECTORY CONTAINING RELEASE \"ZIP\" FILE";
}
bool ShowsTermsScreen(const Screen& s) { return s.Text(2, 1, 26) == "SOFTWARE LICENSE AGREEMENT"; }
bool ShowsFailureScreen(const Screen& s) { return s.Text(5, 5, 8) == "WARNING!"; }
bool ShowsInstallDirScreen(const Screen& s) { return s.Text(15, 11, 29) == "DIRECTORY TO INSTALL Q'VARLIN"; }

std::string Fit(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// The usual run, with the stamped ZIP of the sample next to the release in C:\INSTALL.
class IntegrityRun : public ::testing::Test {
protected:
    void SetUp() override {
        static TempDir zips;
        static std::string stamped = [] {
            std::string zip = ZipSample(zips);
            EXPECT_EQ(0, Tool("stamp", zip));
            return zip;
        }();
        zip = scenario.Host("INSTALL/ZU-154.ZIP");
        CopyFile(stamped, zip);
    }
    SimRun Run(const std::string& keys) { return scenario.Run(keys); }
    Scenario scenario;
    std::string zip;
};

TEST_F(IntegrityRun, TermsScreen) {
    SimRun run = Run(kToTerms + "wait snap terms\n");
    EXPECT_EQ(kExitScriptEnded, run.exitCode);
    ExpectGolden(run.Snap("terms"), "terms_agreement");
}

struct AgreementCase {
    const char* what;
    std::string keys;  // on the terms screen
    bool accepted;
};

class Agreement : public IntegrityRun, public ::testing::WithParamInterface<AgreementCase> {};

TEST_P(Agreement, TheWordInAnyCaseAndAnyEndingKeyGoesOn) {
    SimRun run = Run(kToTerms + "wait " + GetParam().keys + " wait snap after\n");
    EXPECT_EQ(kExitScriptEnded, run.exitCode) << run.errors;
    Screen after = run.Snap("after");
    EXPECT_EQ(GetParam().accepted, ShowsReleaseDirScreen(after)) << GetParam().what;
    EXPECT_EQ(!GetParam().accepted, ShowsTermsScreen(after)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Keys, Agreement,
                         ::testing::Values(AgreementCase{"small letters", "\"agree\" <Enter>", true},
                                           AgreementCase{"F10", "\"AGREE\" <F10>", true},
                                           AgreementCase{"F3", "\"AGREE\" <F3>", true},
                                           AgreementCase{"Up", "\"AgReE\" <Up>", true},
                                           AgreementCase{"four letters and a blank", "\"AGRE \" <Enter>",
                                                         false},
                                           AgreementCase{"another word", "\"AGREX\" <Enter>", false},
                                           AgreementCase{"nothing", "<Enter>", false}),
                         zu::PrintedName());

TEST_F(IntegrityRun, ARefusedWordStaysInTheFieldAndEditingGoesOn) {
    SimRun run =
        Run(kToTerms + "wait \"AGRE \" <Enter> wait snap refused <End> \"E\" <Enter> wait snap after\n");
    Screen refused = run.Snap("refused");
    EXPECT_TRUE(ShowsTermsScreen(refused));
    EXPECT_EQ("AGRE ", refused.Text(21, 62, 5));
    EXPECT_TRUE(ShowsReleaseDirScreen(run.Snap("after")));
}

TEST_F(IntegrityRun, EscOnTheTermsScreenCancelsEvenWithTheWordTyped) {
    SimRun run = Run(kToTerms + "wait \"AGREE\" <Esc>\n");
    EXPECT_EQ(0, run.exitCode);
    EXPECT_NE(std::string::npos, run.Final().raw.find("Q'Varlin installation cancelled."));
}

TEST_F(IntegrityRun, ReleaseDirectoryScreen) {
    SimRun run = Run(kToReleaseDir + "wait snap release\n");
    EXPECT_EQ(kExitScriptEnded, run.exitCode);
    ExpectGolden(run.Snap("release"), "release_directory");
}

TEST_F(IntegrityRun, KeysTypedAfterTheWordReachTheDirectoryPrompt) {
    // The Esc is typed on the terms screen; the directory prompt takes it and skips the test.
    SimRun run = Run(kToTerms + "wait \"AGREE\" <Enter> <Esc> wait snap next\n");
    EXPECT_EQ(kExitScriptEnded, run.exitCode) << run.errors;
    Screen next = run.Snap("next");
    EXPECT_TRUE(ShowsInstallDirScreen(next));
}

struct EntryCase {
    std::string typed;
    std::string shown;   // the normalised entry
    std::string looked;  // the path the search used
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.typed; }
void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.what; }

class MissingArchive : public IntegrityRun, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(MissingArchive, F10NormalisesSearchesAndKeepsThePromptOpen) {
    SimRun run = Run(kToReleaseDir + TypeDir(GetParam().typed, "<F10>") + "wait snap missing\n");
    EXPECT_EQ(kExitScriptEnded, run.exitCode);
    Screen s = run.Snap("missing");
    EXPECT_TRUE(ShowsReleaseDirScreen(s));
    EXPECT_EQ(Fit(GetParam().shown, 56), s.Text(17, 12, 56));
    EXPECT_EQ(Fit("ERROR: \"" + GetParam().looked + "\" not found!", 72), s.Text(21, 5, 72));
    EXPECT_TRUE(s.AllAttributes(21, 5, 72, kEmphasisColour));
}

INSTANTIATE_TEST_SUITE_P(Entries, MissingArchive,
                         ::testing::Values(EntryCase{"c:\\dl\\   ", "C:\\DL", "C:\\DL\\ZU-154.ZIP"},
                                           EntryCase{"C:\\", "C:\\", "C:\\ZU-154.ZIP"},
                                           EntryCase{"\\", "\\", "\\ZU-154.ZIP"},
                                           EntryCase{"C:\\DL\\\\", "C:\\DL\\", "C:\\DL\\ZU-154.ZIP"},
                                           EntryCase{"  c:\\a_b__", "  C:\\A_B", "  C:\\A_B\\ZU-154.ZIP"}),
                         [](const ::testing::TestParamInfo<EntryCase>& info) {
                             return SpelledName(info.param.typed);
                         });

struct FoundCase {
    const char* what;
    std::string folder;  // below C:, where the archive lies
    std::string typed;
    std::string remembered;  // the first line of the state file
};

void PrintTo(const FoundCase& c, std::ostream* os) { *os << c.what; }

class FoundArchive : public IntegrityRun, public ::testing::WithParamInterface<FoundCase> {};

// The archive is looked for with one backslash between the directory and its name, in a
// root as in a directory typed with a backslash too many.
TEST_P(FoundArchive, F10FindsAndTestsItAndTheEntryIsRemembered) {
    MakeDirs(scenario.Host(GetParam().folder));
    CopyFile(zip, scenario.Host(GetParam().folder + "/ZU-154.ZIP"));
    SimRun run =
        Run(kToReleaseDir + TypeDir(GetParam().typed, "<F10>") + "wait snap next\n" + InstallInto("C:\\QV"));
    EXPECT_EQ(0, run.exitCode) << run.errors;
    Screen next = run.Snap("next");
    EXPECT_TRUE(ShowsInstallDirScreen(next)) << next.raw;
    EXPECT_EQ(GetParam().remembered + "\r\nC:\\QV\r\n", ReadFile(scenario.Host("QV/QVARLIN.INS")));
}

INSTANTIATE_TEST_SUITE_P(Places, FoundArchive,
                         ::testing::Values(FoundCase{"root", "", "c:\\", "C:\\"},
                                           FoundCase{"root_of_the_current_drive", "", "\\", "\\"},
                                           FoundCase{"two_backslashes", "DL", "c:\\dl\\\\", "C:\\DL\\"}),
                         [](const ::testing::TestParamInfo<FoundCase>& info) {
                             return std::string(info.param.what);
                         });

TEST_F(IntegrityRun, EnterOnlyNormalisesWithoutSearchingOrClearingTheMessage) {
    SimRun run = Run(kToReleaseDir + TypeDir("c:\\nope", "<F10>") + TypeDir("c:\\install\\  ", "<Enter>") +
                     "wait snap entered\n");
    Screen s = run.Snap("entered");
    EXPECT_EQ(Fit("C:\\INSTALL", 56), s.Text(17, 12, 56));
    // The archive is in C:\INSTALL: a search would have cleared the message.
    EXPECT_EQ(Fit("ERROR: \"C:\\NOPE\\ZU-154.ZIP\" not found!", 72), s.Text(21, 5, 72));
}

TEST_F(IntegrityRun, AReleaseDirLongerThanTheFieldKeepsOnlyItsFirst56Characters) {
    std::string longDir = "c:\\" + std::string(60, 'd') + "\\sub";
    WriteFile(scenario.Host("INSTALL/QVARLIN.INS"), longDir + "\r\nC:\\QV\r\n");
    SimRun run = Run(kToReleaseDir + "wait snap shown <F10> wait snap searched\n");
    std::string first56 = longDir.substr(0, 56);
    EXPECT_EQ(first56, run.Snap("shown").Text(17, 12, 56));
    std::string normalised = "C:\\" + std::string(53, 'D');
    Screen searched = run.Snap("searched");
    EXPECT_EQ(Fit(normalised, 56), searched.Text(17, 12, 56));
    EXPECT_EQ(Fit("ERROR: \"" + normalised + "\\ZU-154.ZIP\" not found!", 72), searched.Text(21, 5, 72));
}

// The blanking of the earlier message cannot be seen: the test screen clears it at once.
TEST_F(IntegrityRun, AnArchiveFoundAfterAMissIsTested) {
    SimRun run = Run(kToReleaseDir + TypeDir("c:\\nope", "<F10>") + TypeDir("c:\\install", "<F10>") +
                     "wait snap next\n");
    Screen s = run.Snap("next");
    EXPECT_TRUE(ShowsInstallDirScreen(s));
    EXPECT_EQ(std::string::npos, s.raw.find("not found!"));
}

TEST_F(IntegrityRun, EscAfterAMissingArchiveSkipsTheTestAndKeepsTheEntry) {
    SimRun run = Run(kToReleaseDir + TypeDir("c:\\dl\\", "<F10>") +
                     "wait snap missing <Esc> wait snap next\n" + InstallInto("C:\\QV"));
    EXPECT_EQ(0, run.exitCode) << run.errors;
    EXPECT_TRUE(ShowsReleaseDirScreen(run.Snap("missing")));
    Screen next = run.Snap("next");
    EXPECT_TRUE(ShowsInstallDirScreen(next));
    std::string state = ReadFile(scenario.Host("QV/QVARLIN.INS"));
    EXPECT_EQ(0u, state.rfind("C:\\DL\r\n", 0)) << state;
}

TEST_F(IntegrityRun, AGoodArchivePassesWithoutAMessageOrAKey) {
    SimRun run = Run(kToReleaseDir + "wait <F10> wait snap next\n");
    EXPECT_EQ(kExitScriptEnded, run.exitCode);
    Screen next = run.Snap("next");
    // The install-directory prompt follows at once.
    EXPECT_TRUE(ShowsInstallDirScreen(next));
    EXPECT_EQ(std::string::npos, next.raw.find("INTEGRITY TEST"));
}

TEST_F(IntegrityRun, AReadOnlyArchivePassesLikeAnyOther) {
    chmod(zip.c_str(), 0444);
    SimRun run = Run(kToReleaseDir + "wait <F10> wait snap next\n");
    EXPECT_EQ(kExitScriptEnded, run.exitCode);
    Screen next = run.Snap("next");
    EXPECT_TRUE(ShowsInstallDirScreen(next));
    EXPECT_EQ(std::string::npos, next.raw.find("INTEGRITY TEST"));
}

TEST_F(IntegrityRun, ADamagedArchiveBringsTheFailureScreenAndDropsTypeAhead) {
    FlipByte(zip, 5000);
    // The second F10 is typed while the test runs; the question must not take it.
    SimRun run = Run(kToReleaseDir + "wait <F10> <F10> wait snap failed\n");
    EXPECT_EQ(kExitScriptEnded, run.exitCode);
    Screen s = run.Snap("failed");
    ExpectGolden(s, "integrity_failure");
    EXPECT_EQ("FAILED", s.Text(7, 21, 6));
    EXPECT_EQ("VIRUS", s.Text(10, 38, 5));
    EXPECT_TRUE(s.AllAttributes(7, 21, 6, s.Attribute(5, 5)));
    EXPECT_TRUE(s.AllAttributes(10, 38, 5, s.Attribute(5, 5)));
    EXPECT_NE(s.Attribute(7, 20), s.Attribute(7, 21));
    EXPECT_NE(s.Attribute(10, 37), s.Attribute(10, 38));
    EXPECT_NE(s.Attribute(7, 27), s.Attribute(7, 26));
}

TEST_F(IntegrityRun, TheQuestionTakesOnlyF10AndEsc) {
    FlipByte(zip, 5000);
    SimRun run = Run(
        kToReleaseDir +
        "wait <F10> wait snap failed <Enter> \"y\" <F1> <F9> <Tab> wait snap still <F10> wait snap next\n");
    EXPECT_EQ(kExitScriptEnded, run.exitCode);
    EXPECT_EQ(run.Snap("failed").raw, run.Snap("still").raw);
    Screen next = run.Snap("next");
    EXPECT_TRUE(ShowsInstallDirScreen(next));
}

TEST_F(IntegrityRun, EscAtTheQuestionCancels) {
    FlipByte(zip, 5000);
    SimRun run = Run(kToReleaseDir + "wait <F10> wait <Esc>\n");
    EXPECT_EQ(0, run.exitCode);
    EXPECT_NE(std::string::npos, run.Final().raw.find("Q'Varlin installation cancelled."));
}

TEST_F(IntegrityRun, AnArchiveTooShortForARecordFails) {
    WriteFile(zip, "PK\5\6");
    SimRun run = Run(kToReleaseDir + "wait <F10> wait snap failed\n");
    EXPECT_TRUE(ShowsFailureScreen(run.Snap("failed")));
}

// The DOS attribute byte as the DOS world keeps it for a host file.
class ArchiveWithAttribute : public IntegrityRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(ArchiveWithAttribute, IsNotFound) {
    std::string attribute = GetParam();
    if (setxattr(zip.c_str(), "user.DOSATTRIB", attribute.data(), attribute.size(), 0) != 0)
        GTEST_SKIP() << "no extended attributes on this file system";
    SimRun run = Run(kToReleaseDir + "wait <F10> wait snap missing\n");
    Screen s = run.Snap("missing");
    EXPECT_TRUE(ShowsReleaseDirScreen(s));
    EXPECT_EQ(Fit("ERROR: \"C:\\INSTALL\\ZU-154.ZIP\" not found!", 72), s.Text(21, 5, 72));
}

INSTANTIATE_TEST_SUITE_P(HiddenOrSystem, ArchiveWithAttribute, ::testing::Values("0x2", "0x4", "0x22"),
                         zu::PrintedName());

}  // namespace
}  // namespace zu
