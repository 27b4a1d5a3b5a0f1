// Whole-run test support: temporary drives, the sample release packed from the real stub,
// running the scripted console, reading its snapshots and comparing them with golden screens.
#pragma once
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace zu {

// A temporary folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const;

private:
    std::string path_;
};

// One screen as the scripted console writes it: 25 rows of 80 cells and the cursor.
struct Screen {
    std::vector<std::string> glyphs;  // 2,000 cells, each the UTF-8 text of its character
    std::vector<uint8_t> attributes;  // 2,000 cells
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorShown = false;
    std::string raw;  // the snapshot file as it stands

    static Screen Parse(const std::string& snapshot);
    static Screen Load(const std::string& path);
    // The text of count cells from (row, column); a whole row when count is 80 from column 0.
    std::string Text(int row, int column = 0, int count = 80) const;
    // A row with its trailing blanks removed.
    std::string Row(int row) const;
    uint8_t Attribute(int row, int column) const { return attributes[row * 80 + column]; }
    // True when every cell of the run has this attribute.
    bool AllAttributes(int row, int column, int count, uint8_t attribute) const;
};

// Files.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
void MakeDirs(const std::string& path);
void CopyFile(const std::string& from, const std::string& to);
// A file's modification time as local "YYYY-MM-DD HH:MM:SS".
std::string FileStamp(const std::string& path);
// Names of the entries of a folder, sorted.
std::vector<std::string> ListDir(const std::string& path);
// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// The member names of a ZIP archive (unzip -Z1), sorted; a failure when unzip cannot list it.
std::vector<std::string> ArchiveMembers(const std::string& zipPath);

// The 20 sample files made by the release tool, once per test program.
const std::string& SampleDir();
// The release file packed from the real stub and the sample, once per test program.
const std::string& PackedRelease();
// The same, packed from the real-mode DOS program.
const std::string& PackedDosRelease();
// The entry names of the release in directory order.
const std::vector<std::string>& EntryNames();
// A ZIP of the sample at zipPath, stamped with its check record by the release tool.
void MakeStampedSampleZip(const std::string& zipPath);
// Expects folder to hold each of the release's entries as the sample holds it.
void ExpectSampleFilesIn(const std::string& folder);

// Runs a command line through /bin/sh; returns its exit status and, if wanted, its output.
int RunShell(const std::string& command, std::string* output = nullptr);

// One run of the scripted console.
struct SimOptions {
    std::string release;                               // host path of the release file
    std::vector<std::pair<char, std::string>> drives;  // default: none given (the console's C=/)
    std::string cd;                                    // starting DOS directory, e.g. C:\INSTALL
    std::string keys;                                  // the key script
    std::vector<std::pair<char, uint64_t>> freeBytes;
    bool mono = false;
    std::string failWrite;                 // --fail-write N,ERROR,BYTES[,lasting]
    std::vector<std::string> args;         // the installer's command line
    std::vector<std::string> environment;  // NAME=VALUE added; COMSPEC is unset unless given
    std::string harness = ZU_SIM_PATH;     // or zu154-dosbox, which has the same contract
    bool shellAfter = false;               // zu154-dosbox: the shell runs what is left typed
    std::string floppy;                    // zu154-qemu's --floppy B=DIR|none[,readonly]
    // Host folders the run sees read-only (support/read_only_mount.h): check
    // ReadOnlyMountRefusal() first.
    std::vector<std::string> readOnlyFolders;
    // A host folder the run sees as a small disk of that many bytes, holding what the
    // folder holds (support/read_only_mount.h; check SmallFileSystemRefusal() first).
    std::pair<std::string, uint64_t> smallFileSystem;
};

struct SimRun {
    int exitCode = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
    std::string outDir;
    Screen Snap(const std::string& name) const;
    Screen Final() const { return Snap("final"); }
    std::string Keyboard() const;  // the keyboard file, without its line end
};

// Runs zu154-sim with its snapshots in a fresh folder under outRoot.
SimRun RunSim(const SimOptions& options, const std::string& outRoot);

// A drive with the release as C:\INSTALL\ZU-154.EXE, started there, and the key script
// of a new installation into C:\QV, for tests that vary one part of it.
class Scenario {
public:
    Scenario();
    TempDir drive;       // drive C:
    TempDir out;         // snapshots
    SimOptions options;  // release, drive C and the starting directory already set
    std::string Host(const std::string& dosPathBelowC) const;  // "INSTALL/ZU-154.EXE" -> host path
    SimRun Run();
    SimRun Run(const std::string& keys);
};

// A run from a CD: the release as D:\ZU-154.EXE with a stamped ZU-154.ZIP beside it on
// the folder cd, which the run sees read-only and which reports no free space, as a CD
// does (zu154-dosbox mounts it as a CD-ROM); C: is the folder c; the run starts in D:\.
// The key script is the caller's.
SimOptions CdRunOptions(const TempDir& c, const TempDir& cd, const std::string& release,
                        const std::string& harness = ZU_SIM_PATH);

// Key-script pieces for the screens of a run, each waiting first so that type-ahead
// discarded by the screen does not swallow them.
extern const char* const kPassAttract;        // any key on the attract screen
extern const char* const kAgreeTerms;         // "AGREE" and Enter on the terms screen
extern const char* const kSkipIntegrityTest;  // Esc in the release-directory prompt
// Type a directory over the install-directory field and press F10.
std::string InstallInto(const std::string& directory);

// Compares a snapshot with tests/scenarios/golden/NAME.screen. With ZU_UPDATE_GOLDEN=1 in
// the environment the golden file is written instead (to be checked by eye once).
void ExpectGolden(const Screen& screen, const std::string& goldenName);

}  // namespace zu
