/*
 * Supplies scenario tests with temporary folders, a sample release built once per test program,
 * runs of the scripted console, and the snapshots those runs leave. RunSim writes the key script,
 * builds the command line and environment, and starts the harness in a child that makes any mounts
 * before it executes. The SimRun it returns finds snapshots by name in the run's own folder;
 * Screen::Parse splits them into cells, and ExpectGolden compares their raw text. Scenario puts
 * the usual drive, release and keys together for this.
 */
#include "support/scenario.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/read_only_mount.h"

extern char** environ;

namespace zu {

// ---- Temporary folders and files ----------------------------------------------------------

TempDir::TempDir() {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zu154-test-XXXXXX";
    char* made = mkdtemp(pattern);
    // With an empty path_, operator/ would name files directly under the root, so the program
    // stops here.
    if (made == nullptr) abort();
    path_ = made;
}

TempDir::~TempDir() { RunShell("rm -rf '" + path_ + "'"); }

std::string TempDir::operator/(const std::string& relative) const { return path_ + "/" + relative; }

// A file that cannot be opened reads as "", just like an empty one; where the difference matters,
// ask FileExists first.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void MakeDirs(const std::string& path) { RunShell("mkdir -p '" + path + "'"); }

// Copies the bytes alone: mode and time are not carried over, which is why Scenario sets the mode
// itself.
void CopyFile(const std::string& from, const std::string& to) { WriteFile(to, ReadFile(from)); }

// The modification time in the local time zone, to the second; "" when the file cannot be
// examined.
std::string FileStamp(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "";
    struct tm local;
    localtime_r(&st.st_mtime, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::vector<std::string> ListDir(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return names;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order, so the names are sorted to compare equal from run to run. A
    // folder that cannot be opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A failing unzip is recorded as a test failure, and whatever it listed is still returned.
std::vector<std::string> ArchiveMembers(const std::string& zipPath) {
    std::string listing;
    EXPECT_EQ(0, RunShell("unzip -Z1 '" + zipPath + "'", &listing)) << zipPath;
    std::vector<std::string> members = Lines(listing);
    std::sort(members.begin(), members.end());
    return members;
}

namespace {
// The exit status the sanitize preset gives a process that a sanitizer stopped
// (ASAN_OPTIONS and UBSAN_OPTIONS in CMakePresets.json). A child stopped so fails the
// test that ran it, also when that test expects some failure of the child.
const int kSanitizerExitCode = 86;
// A harness that could not be started (the exit status of the shell's "cannot execute").
const int kNotStarted = 126;

void FailOnSanitizerReport(int status, const std::string& what, const std::string& report) {
    if (status == kSanitizerExitCode) ADD_FAILURE() << "a sanitizer stopped " << what << ":\n" << report;
}
}  // namespace

// Captures standard output; error output is included when the command itself says 2>&1. Returns
// the exit status, or -1 when the shell could not be started or ended by a signal. The output is
// read to its end before pclose waits, so a long one cannot block the command.
int RunShell(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    int status = pclose(pipe);
    if (output != nullptr) *output = text;
    int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    FailOnSanitizerReport(exitCode, command, text);
    return exitCode;
}

// ---- Snapshots ----------------------------------------------------------------------------

namespace {
// Splits a UTF-8 line into its characters.
std::vector<std::string> Utf8Characters(const std::string& line) {
    std::vector<std::string> characters;
    for (size_t i = 0; i < line.size();) {
        unsigned char lead = static_cast<unsigned char>(line[i]);
        // The first byte tells the length: 0x41 is a character of one byte, 0xC3 starts one of two
        // and 0xE2 one of three.
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        characters.push_back(line.substr(i, length));
        i += length;
    }
    return characters;
}
}  // namespace

Screen Screen::Parse(const std::string& snapshot) {
    Screen screen;
    screen.raw = snapshot;
    std::vector<std::string> lines;
    std::stringstream in(snapshot);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() < 53) {
        ADD_FAILURE() << "not a snapshot:\n" << snapshot;
        screen.glyphs.assign(2000, " ");
        screen.attributes.assign(2000, 0);
        return screen;
    }
    for (int row = 0; row < 25; row++) {
        std::vector<std::string> cells = Utf8Characters(lines[row]);
        // Each row must add exactly 80 cells, since lookups count on row * 80 + column.
        cells.resize(80, " ");
        screen.glyphs.insert(screen.glyphs.end(), cells.begin(), cells.end());
        // Two hex digits a cell: column 3 takes the digits at 6 and 7.
        const std::string& hex = lines[26 + row];
        for (int column = 0; column < 80; column++)
            screen.attributes.push_back(
                static_cast<uint8_t>(strtoul(hex.substr(column * 2, 2).c_str(), nullptr, 16)));
    }
    // %15s leaves room for the closing zero in the 16 bytes. If the line does not match, shown
    // stays empty and the cursor counts as hidden.
    char shown[16] = {0};
    sscanf(lines[52].c_str(), "cursor %d %d %15s", &screen.cursorRow, &screen.cursorColumn, shown);
    screen.cursorShown = strcmp(shown, "shown") == 0;
    return screen;
}

Screen Screen::Load(const std::string& path) {
    if (!FileExists(path)) {
        ADD_FAILURE() << "no snapshot " << path;
        // Parse fails the test a second time here, but hands back the blank screen, so the caller
        // can go on.
        return Parse("");
    }
    return Parse(ReadFile(path));
}

std::string Screen::Text(int row, int column, int count) const {
    std::string text;
    // Row 2, column 5 is cell 165. A cell may hold several UTF-8 bytes, so the text can be longer
    // than count bytes, and a count past column 79 runs on into the next row.
    for (int i = 0; i < count; i++) text += glyphs[row * 80 + column + i];
    return text;
}

std::string Screen::Row(int row) const {
    std::string text = Text(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A count of 0 gives true.
bool Screen::AllAttributes(int row, int column, int count, uint8_t attribute) const {
    for (int i = 0; i < count; i++)
        if (Attribute(row, column + i) != attribute) return false;
    return true;
}

// ---- The sample release ----------------------------------------------------------------

namespace {
// Folder for what a test program builds once; removed when the program ends.
const TempDir& ProgramFolder() {
    // Made on first use and shared by the sample and both packed releases.
    static TempDir folder;
    return folder;
}
}  // namespace

const std::string& SampleDir() {
    // The release tool runs on the first call alone; later calls return the same path. A failure
    // is recorded in the test that made that first call, and the path is returned all the same.
    static std::string dir = [] {
        std::string path = ProgramFolder() / "sample";
        MakeDirs(path);
        std::string output;
        if (RunShell(std::string("'") + ZU_RELEASE_TOOL_PATH + "' sample '" + path + "' 2>&1", &output) != 0)
            ADD_FAILURE() << "sample failed: " << output;
        return path;
    }();
    return dir;
}

namespace {
// The sample packed with a stub into the test program's folder.
std::string PackSample(const std::string& stub, const std::string& name) {
    // Calling SampleDir() below builds the sample first if no test has asked for it yet.
    std::string path = ProgramFolder() / name;
    std::string output;
    if (RunShell(std::string("'") + ZU_RELEASE_TOOL_PATH + "' pack '" + stub + "' '" + SampleDir() + "' '" +
                     path + "' 2>&1",
                 &output) != 0)
        ADD_FAILURE() << "pack failed: " << output;
    return path;
}
}  // namespace

const std::string& PackedRelease() {
    static std::string file = PackSample(ZU_STUB_PATH, "ZU-154.EXE");
    return file;
}

const std::string& PackedDosRelease() {
    static std::string file = PackSample(ZU_DOS_STUB_PATH, "ZU-154-DOS.EXE");
    return file;
}

const std::vector<std::string>& EntryNames() {
    static const std::vector<std::string> names = {
        "QV.EXE",      "ROROVE.EXE",  "QV01.154",     "QV02.154",    "QV03.154",
        "QV04.154",    "QV05.154",    "X00.EXE",      "MCFILES.ZIP", "MCFILES.LST",
        "PCFILES.ZIP", "PCFILES.LST", "USA-EAST.COS", "QV-USA.TXT",  "QV-EUR.TXT",
        "QV-AUS.TXT",  "QV-LIC.TXT",  "QVNET.239",    "QVHELP.TXT",  "QVHELP.IDX"};
    return names;
}

void ExpectSampleFilesIn(const std::string& folder) {
    // EXPECT_TRUE on the comparison, and not EXPECT_EQ, keeps the files' binary contents out of
    // the failure message; the name and folder are printed instead.
    for (const std::string& name : EntryNames())
        EXPECT_TRUE(ReadFile(folder + "/" + name) == ReadFile(SampleDir() + "/" + name))
            << name << " in " << folder;
}

void MakeStampedSampleZip(const std::string& zipPath) {
    // The cd makes the members bare file names, and it also means zipPath must be absolute. The
    // stamp runs only after zip has succeeded.
    ASSERT_EQ(0, RunShell("cd '" + SampleDir() + "' && zip -q -X -9 '" + zipPath + "' * && '" +
                          ZU_RELEASE_TOOL_PATH + "' stamp '" + zipPath + "' >/dev/null"));
}

// ---- Running the scripted console ----------------------------------------------------------

Screen SimRun::Snap(const std::string& name) const { return Screen::Load(outDir + "/" + name + ".screen"); }

// Line ends at the end of the file are dropped, so a test can compare with the bare text.
std::string SimRun::Keyboard() const {
    std::string text = ReadFile(outDir + "/keyboard");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

namespace {
// The harness started with its input ended and its output in the two files, in the
// read-only mounts and the small file system the options ask for; -1 when it cannot be
// started.
pid_t StartHarness(const SimOptions& options, char** argv, char** envp, const std::string& outPath,
                   const std::string& errPath) {
    pid_t pid = fork();
    // The parent leaves here, with the child's id or with -1 when fork failed; the rest runs in
    // the child and ends in execve or _exit.
    if (pid != 0) return pid;
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
        _exit(kNotStarted);
    // If a standard stream was closed in the parent, open may have returned 0, 1 or 2 itself;
    // closing that would undo the redirection.
    for (int fd : {in, out, err})
        if (fd > 2) close(fd);
    // The output files are already open, so a refused mount can still be reported in the error
    // file.
    std::string refusal;
    if (!options.readOnlyFolders.empty()) refusal = EnterReadOnlyMounts(options.readOnlyFolders);
    if (refusal.empty() && !options.smallFileSystem.first.empty())
        refusal = EnterSmallFileSystem(options.smallFileSystem.first, options.smallFileSystem.second);
    if (!refusal.empty()) {
        // stderr is unbuffered, so the reason is written before _exit, which flushes nothing.
        // RunSim then returns it in errors, with exit code 126.
        fprintf(stderr, "%s\n", refusal.c_str());
        _exit(kNotStarted);
    }
    execve(options.harness.c_str(), argv, envp);
    // Reached only when execve failed, since on success it does not return.
    _exit(kNotStarted);
}
}  // namespace

SimRun RunSim(const SimOptions& options, const std::string& outRoot) {
    // The count runs through the whole test program, so several runs under one outRoot get run1,
    // run2 and so on, and none overwrites another's snapshots.
    static int runs = 0;
    SimRun run;
    run.outDir = outRoot + "/run" + std::to_string(++runs);
    MakeDirs(run.outDir);
    std::string keysPath = run.outDir + "/keys.script";
    WriteFile(keysPath, options.keys);

    std::vector<std::string> argv = {options.harness, "--release", options.release, "--keys",
                                     keysPath,        "--out",     run.outDir};
    for (const auto& drive : options.drives) {
        argv.push_back("--drive");
        argv.push_back(std::string(1, drive.first) + "=" + drive.second);
    }
    if (!options.cd.empty()) {
        argv.push_back("--cd");
        argv.push_back(options.cd);
    }
    for (const auto& free : options.freeBytes) {
        argv.push_back("--free");
        argv.push_back(std::string(1, free.first) + "=" + std::to_string(free.second));
    }
    if (options.mono) argv.push_back("--mono");
    if (options.shellAfter) argv.push_back("--shell-after");
    if (!options.floppy.empty()) {
        argv.push_back("--floppy");
        argv.push_back(options.floppy);
    }
    if (!options.failWrite.empty()) {
        argv.push_back("--fail-write");
        argv.push_back(options.failWrite);
    }
    // What follows "--" is the installer's own command line, so it has to come after the harness's
    // options.
    if (!options.args.empty()) {
        argv.push_back("--");
        argv.insert(argv.end(), options.args.begin(), options.args.end());
    }

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; e++) {
        std::string entry = *e;
        // These two are taken out of the developer's environment so that they cannot change a run;
        // a test that wants them sets them in options.environment, added below.
        if (entry.rfind("COMSPEC=", 0) == 0 || entry.rfind("NO_COLOR=", 0) == 0) continue;
        environment.push_back(entry);
    }
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());

    // The pointers lead into the strings of argv and environment, so neither vector may change
    // until the harness has started. Both lists end with the null pointer that execve needs.
    std::vector<char*> argPointers, envPointers;
    for (auto& a : argv) argPointers.push_back(const_cast<char*>(a.c_str()));
    argPointers.push_back(nullptr);
    for (auto& e : environment) envPointers.push_back(const_cast<char*>(e.c_str()));
    envPointers.push_back(nullptr);

    std::string outPath = run.outDir + "/stdout.txt", errPath = run.outDir + "/stderr.txt";
    pid_t pid = StartHarness(options, argPointers.data(), envPointers.data(), outPath, errPath);
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << options.harness;
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal is told as a shell does it: signal 11 gives 139. RunShell gives -1 there
    // instead.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.output = ReadFile(outPath);
    run.errors = ReadFile(errPath);
    FailOnSanitizerReport(run.exitCode, options.harness, run.errors);
    return run;
}

// ---- The usual scenario ------------------------------------------------------------------

const char* const kPassAttract = "wait <Enter>\n";
const char* const kAgreeTerms = "wait \"AGREE\" <Enter>\n";
const char* const kSkipIntegrityTest = "wait <Esc>\n";

// Writes the keys that delete what the field holds, type the directory and press <F10>. Quotes and
// backslashes get a backslash before them inside the script's quoted text: C:\QV is typed as
// "C:\\QV".
std::string InstallInto(const std::string& directory) {
    std::string keys = "wait";
    for (int i = 0; i < 56; i++) keys += " <Del>";
    std::string quoted;
    for (char c : directory) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return keys + " \"" + quoted + "\" <F10>\n";
}

Scenario::Scenario() {
    MakeDirs(drive / "INSTALL");
    CopyFile(PackedRelease(), drive / "INSTALL/ZU-154.EXE");
    // CopyFile gives the new file no execute permission, so it is added here.
    chmod((drive / "INSTALL/ZU-154.EXE").c_str(), 0755);
    options.release = drive / "INSTALL/ZU-154.EXE";
    options.drives = {{'C', drive.path()}};
    options.cd = "C:\\INSTALL";
    // The pieces must follow the order in which the installer shows its screens, as each waits
    // before it types.
    options.keys = std::string(kPassAttract) + kAgreeTerms + kSkipIntegrityTest + InstallInto("C:\\QV");
}

std::string Scenario::Host(const std::string& dosPathBelowC) const { return drive / dosPathBelowC; }

SimRun Scenario::Run() { return RunSim(options, out.path()); }

// The keys stay in options, so a later Run() without keys uses them again.
SimRun Scenario::Run(const std::string& keys) {
    options.keys = keys;
    return Run();
}

SimOptions CdRunOptions(const TempDir& c, const TempDir& cd, const std::string& release,
                        const std::string& harness) {
    // Both files are put on the CD folder now, while it is writable; it turns read-only later,
    // inside the child of each run. The options keep just the paths, so c and cd must outlive the
    // runs.
    CopyFile(release, cd / "ZU-154.EXE");
    MakeStampedSampleZip(cd / "ZU-154.ZIP");
    SimOptions options;
    options.release = cd / "ZU-154.EXE";
    options.drives = {{'C', c.path()}, {'D', cd.path()}};
    options.cd = "D:\\";
    options.freeBytes = {{'D', 0}};
    options.readOnlyFolders = {cd.path()};
    options.harness = harness;
    return options;
}

// ---- Golden screens ------------------------------------------------------------------------

void ExpectGolden(const Screen& screen, const std::string& goldenName) {
    std::string path = std::string(ZU_SOURCE_DIR) + "/tests/scenarios/golden/" + goldenName + ".screen";
    const char* update = getenv("ZU_UPDATE_GOLDEN");
    // Only the value "1" rewrites the golden file. That call compares nothing, so a test passes
    // whatever the screen shows.
    if (update != nullptr && strcmp(update, "1") == 0) {
        MakeDirs(std::string(ZU_SOURCE_DIR) + "/tests/scenarios/golden");
        WriteFile(path, screen.raw);
        return;
    }
    ASSERT_TRUE(FileExists(path)) << "no golden screen " << path
                                  << " (run with ZU_UPDATE_GOLDEN=1 once and check it by eye)";
    // The whole snapshot is compared as text, so a changed attribute or cursor fails as well as a
    // changed character.
    EXPECT_EQ(ReadFile(path), screen.raw) << "screen differs from golden " << goldenName;
}

}  // namespace zu
