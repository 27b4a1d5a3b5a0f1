// The command line of the whole-run harnesses and the key script file they read.
#include "tools/harness/console_options.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/build/tool_version.h"

namespace {

// Turns a harness's argument list into a HarnessOptions, and the key script it names into a list
// of steps. ParseHarnessOptions comes first: it stores the harness's name, which the messages here
// begin with, answers --help and --version, then walks the arguments once, handing structured
// values to small parsers that check them and fill the options. ReadKeyScriptSteps is called
// afterwards with the keysFile found there. Bad input ends the process with exit code 2 where it
// is found, so a caller that gets a result back need not check for failure.
const int kExitUsage = 2;
// Holds this name until ParseHarnessOptions replaces it. Only the pointer is kept, so the name
// passed there must last as long as messages can be printed.
const char* harnessName = "zu154-sim";

// What --help prints on standard output: the options, the key script and the files a
// run writes. %s is the harness's name.
const char kHelp[] =
    "usage: %s --release FILE [--drive L=DIR]... [--cd 'C:\\DIR'] [--keys FILE|-]\n"
    "           [--out DIR] [--free L=BYTES]... [--mono]\n"
    "           [--fail-write N,ERROR,BYTES[,lasting]] [--shell-after]\n"
    "           [--floppy B=DIR|none[,readonly]] [-- ARG...]\n"
    "Runs the release FILE as the installer's own file with a scripted keyboard.\n"
    "  --release FILE  the release file; it must lie inside one of the drives\n"
    "  --drive L=DIR   DIR is drive L (default C=/); a DIR on a read-only file system is a\n"
    "                  read-only medium (zu154-dosbox mounts it as a CD-ROM)\n"
    "  --cd 'C:\\DIR'   the starting directory (default: the root of the first drive)\n"
    "  --keys FILE|-   the key script (- for standard input); none: no keys\n"
    "  --out DIR       where the snapshots go (default: the working directory)\n"
    "  --free L=BYTES  drive L reports exactly BYTES free (zu154-dosbox: only the amounts\n"
    "                  DOSBox can report; it names the nearest of another)\n"
    "  --mono          a monochrome adapter\n"
    "  --fail-write N,ERROR,BYTES[,lasting]  (zu154-sim only) the Nth write goes wrong: BYTES\n"
    "                  of it reach the file, ERROR (ENOSPC, EIO, EFBIG or 0 for a plain short\n"
    "                  count) stopped it; lasting: so does every later write\n"
    "  --shell-after   (zu154-dosbox, zu154-qemu) then the shell (DOSBox's, FreeCOM) runs what\n"
    "                  the program left in the keyboard buffer; its screen, once it waits\n"
    "                  again, is after.screen\n"
    "  --floppy B=DIR|none[,readonly]  (zu154-qemu only) drive B: holds a 1.44 MB diskette\n"
    "                  made from DIR (copied back after the run), or none; readonly: it is\n"
    "                  write-protected\n"
    "  -- ARG...       the installer's command line\n"
    "  -h, --help      this text;  --version  the release and the commit this was built from\n"
    "Key script: tokens separated by blanks, # to the end of the line a comment.\n"
    "  \"text\"          types its characters (\\\" a quote, \\\\ a backslash; UTF-8 outside\n"
    "                  ASCII types its code page 437 code)\n"
    "  <Enter> <Esc> <Backspace> (or <BS>) <Tab> <F1> ... <F12> <Home> <End> <Up> <Down>\n"
    "  <Left> <Right> <PgUp> <PgDn> <Ins> <Del> <Ctrl-A> ... <Ctrl-Z> <Ctrl-Break> (keystroke\n"
    "                  0, as the BIOS stores it; zu154-qemu presses Ctrl and Pause)\n"
    "  <NNN>           key code NNN, 1 to 255: a character below 128, else the extended key\n"
    "                  of scan code NNN - 128\n"
    "  wait            let the program run until it waits for a key with nothing typed\n"
    "  snap NAME       write OUT/NAME.screen; after keys typed since the last wait, first\n"
    "                  as wait (the snapshot shows them processed); NAME: letters, digits,\n"
    "                  - _ and . (not first)\n"
    "  A screen discards keys typed before it appears: each group of keys follows a wait.\n"
    "Files: OUT/NAME.screen and, at the end, OUT/final.screen: 25 lines of the screen's 80\n"
    "  characters (code page 437 as UTF-8, trailing blanks kept), an empty line, 25 lines of\n"
    "  160 hex digits (each cell's attribute), an empty line, and \"cursor ROW COL shown\" or\n"
    "  \"hidden\" (from 0); OUT/keyboard: the keys left in the buffer, in the script's notation.\n"
    "Exit status: the installer's own (0, 200); 3 when the script ends while it waits for a\n"
    "  key; 2 for a usage error; zu154-dosbox, zu154-qemu: 4 when DOSBox or QEMU did not\n"
    "  finish the run.\n";

// A malformed command line: the message and the short form of the call, each line
// beginning with the harness's name.
[[noreturn]] void UsageError(const std::string& message) {
    fprintf(stderr, "%s: %s\n", harnessName, message.c_str());
    fprintf(stderr, "%s: usage: %s --release FILE [OPTION]... [-- ARG...] (%s --help lists the options)\n",
            harnessName, harnessName, harnessName);
    // The same exit code as SetupError; the two differ only in the usage line printed here.
    exit(kExitUsage);
}

// --help and --version, wherever they stand before a "--": the text and exit 0.
void AnswerHelpOrVersion(int argc, char** argv) {
    // Runs before the options are parsed, so --help works even beside a malformed option or
    // without --release. It stops at "--" because what follows belongs to the installer: "--
    // --help" is passed on, not answered.
    for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; i++) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            // The help text is the format string itself, so a literal percent sign added to it
            // must be doubled, and it may hold just the one %s.
            printf(kHelp, harnessName);
            exit(0);
        }
        if (AsksForVersion(argv[i])) {
            PrintToolVersion(harnessName);
            exit(0);
        }
    }
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) SetupError("cannot read the working directory");
    return buffer;
}

// Puts the working directory before a relative path and leaves an absolute one as it is. Neither
// links nor ".." are resolved and the file need not exist, unlike in ExistingDirectory.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return CurrentDirectory() + "/" + path;
}

// An existing directory as an absolute path with its links resolved; a setup error when
// there is none.
std::string ExistingDirectory(const std::string& path, const char* option) {
    char resolved[PATH_MAX];
    struct stat info;
    // realpath also drops a trailing slash: "/srv/c/" becomes "/srv/c". DosPathOf relies on that
    // form, as it adds the slash itself when it compares a drive's folder with a file's path. The
    // stat is needed because realpath accepts plain files too.
    if (realpath(path.c_str(), resolved) == nullptr || stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode))
        SetupError(std::string(option) + ": no such directory: " + path);
    return resolved;
}

// "L=VALUE" with a drive letter; the letter upper case.
std::pair<char, std::string> DriveSetting(const char* value, const char* option) {
    // The tests run left to right and stop at the terminating zero, so a value as short as "C" is
    // never read past its end. An empty VALUE, as in "C=", is refused.
    if (!isalpha(static_cast<unsigned char>(value[0])) || value[1] != '=' || value[2] == 0)
        UsageError(std::string(option) + " wants L=VALUE, not " + value);
    // "c=/srv/dos" gives 'C' and "/srv/dos"; the rest is taken as it stands, later '=' signs
    // included.
    return {static_cast<char>(toupper(static_cast<unsigned char>(value[0]))), value + 2};
}

// A decimal number from min to max, the whole text; -1 when it is not one.
long long DecimalIn(const std::string& text, long long min, long long max) {
    char* end = nullptr;
    // strtoll reports overflow only through errno and never clears it, so an older error would
    // otherwise make a good number fail.
    errno = 0;
    long long value = strtoll(text.c_str(), &end, 10);
    // The first character must be a digit because strtoll would skip leading blanks and accept a
    // sign. *end catches trailing text: "12x" stops at the x and gives -1. Since -1 stands for
    // failure, min must not be negative.
    if (text.empty() || !isdigit(static_cast<unsigned char>(text[0])) || *end != 0 || errno != 0 ||
        value < min || value > max)
        return -1;
    return value;
}

// "B=DIR|none[,readonly]" into the options' second floppy drive.
void FloppySetting(const char* value, HarnessOptions* options) {
    std::pair<char, std::string> floppy = DriveSetting(value, "--floppy");
    if (floppy.first != 'B') UsageError(std::string("--floppy names drive B:, not ") + value);
    std::string folder = floppy.second;
    const std::string kReadOnly = ",readonly";
    // The suffix is cut only when something stands before it: "none,readonly" becomes "none" with
    // the flag set, while any other comma stays part of the directory's name.
    if (folder.size() > kReadOnly.size() &&
        folder.compare(folder.size() - kReadOnly.size(), kReadOnly.size(), kReadOnly) == 0) {
        options->floppyReadOnly = true;
        folder.erase(folder.size() - kReadOnly.size());
    }
    options->floppyGiven = true;
    // The bare word none is taken as no diskette, so a directory of that name has to be given as
    // "./none".
    options->floppyNone = folder == "none";
    if (!options->floppyNone) options->floppyFolder = ExistingDirectory(folder, "--floppy");
}

// "N,ERROR,BYTES[,lasting]" into the options' write fault.
void WriteFaultSetting(const std::string& value, HarnessOptions* options) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Splits at each comma and keeps empty fields: "3,EIO,512" gives three, and "3,EIO,512," gives
    // four with the last one empty, which the check below refuses.
    for (size_t comma; (comma = value.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(value.substr(start, comma - start));
    fields.push_back(value.substr(start));
    const std::pair<const char*, int> errors[] = {
        {"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EFBIG", EFBIG}, {"0", 0}, {"KILL", kKillAtWrite}};
    int error = 0;
    bool known = false;
    for (const auto& named : errors)
        if (fields.size() >= 2 && fields[1] == named.first) error = named.second, known = true;
    // The field count is tested before indexing, and a missing field becomes -1 like a malformed
    // one. N starts at 1 because 0 in faultedWrite means no fault; BYTES stops at 65535 so that it
    // fits faultWritten.
    long long nth = fields.size() >= 3 ? DecimalIn(fields[0], 1, INT_MAX) : -1;
    long long written = fields.size() >= 3 ? DecimalIn(fields[2], 0, 0xFFFF) : -1;
    bool lasting = fields.size() == 4 && fields[3] == "lasting";
    // A fourth field must be exactly "lasting", so a misspelled one is an error instead of a fault
    // that silently happens once.
    if (!known || nth < 0 || written < 0 || (fields.size() == 4 && !lasting) || fields.size() > 4)
        UsageError(
            "--fail-write wants N,ERROR,BYTES[,lasting] (ERROR: ENOSPC, EIO, EFBIG, 0 or KILL), "
            "not " +
            value);
    options->faultedWrite = static_cast<int>(nth);
    options->faultErrno = error;
    options->faultWritten = static_cast<uint16_t>(written);
    options->faultLasting = lasting;
}

// The upper limit is the largest uint32_t, so the cast below cannot lose bits.
uint32_t ByteCount(const std::string& text) {
    long long value = DecimalIn(text, 0, 0xFFFFFFFFll);
    if (value < 0) UsageError("--free wants a byte count up to 4294967295, not " + text);
    return static_cast<uint32_t>(value);
}

}  // namespace

const char* HarnessName() { return harnessName; }

void SetupError(const std::string& message) {
    fprintf(stderr, "%s: %s\n", harnessName, message.c_str());
    exit(kExitUsage);
}

// For failures once a run is under way; the separate exit code lets a caller tell them from a
// wrong setting.
void RunError(const std::string& message) {
    fprintf(stderr, "%s: %s\n", harnessName, message.c_str());
    exit(kExitNoResult);
}

HarnessOptions ParseHarnessOptions(int argc, char** argv, const char* name) {
    // Must come before anything that can print a message, or the message would carry the default
    // name.
    harnessName = name;
    AnswerHelpOrVersion(argc, argv);
    HarnessOptions options;
    for (int i = 1; i < argc; i++) {
        std::string option = argv[i];
        if (option == "--") {
            // Stores pointers into argv, not copies, so argv must outlive the options.
            options.args.assign(argv + i + 1, argv + argc);
            break;
        }
        if (option == "--mono") {
            options.mono = true;
            continue;
        }
        if (option == "--shell-after") {
            options.shellAfter = true;
            continue;
        }
        // A new option that takes a value must be added to this list and get its own branch below,
        // since the last branch treats whatever is left as --free.
        if (option != "--release" && option != "--drive" && option != "--cd" && option != "--keys" &&
            option != "--out" && option != "--free" && option != "--fail-write" && option != "--floppy")
            UsageError("unknown option " + option);
        if (i + 1 >= argc) UsageError(option + " wants a value");
        // Takes the next argument whatever it looks like, even one that begins with dashes.
        const char* value = argv[++i];
        if (option == "--release") {
            options.release = Absolute(value);
        } else if (option == "--drive") {
            std::pair<char, std::string> drive = DriveSetting(value, "--drive");
            drive.second = ExistingDirectory(drive.second, "--drive");
            // Checked after links are resolved, since the resolved path is the one stored.
            if (drive.second.find(';') != std::string::npos)
                SetupError("--drive: a directory with ';' cannot be mapped: " + drive.second);
            options.drives.push_back(drive);
        } else if (option == "--cd") {
            options.cd = value;
        } else if (option == "--keys") {
            options.keysFile = value;
        } else if (option == "--out") {
            options.outDir = value;
        } else if (option == "--fail-write") {
            WriteFaultSetting(value, &options);
        } else if (option == "--floppy") {
            FloppySetting(value, &options);
        } else {
            std::pair<char, std::string> free = DriveSetting(value, "--free");
            options.freeBytes.push_back({free.first, ByteCount(free.second)});
        }
    }
    if (options.release.empty()) UsageError("--release FILE is required");
    // Done after the loop so that the default "." is resolved as well. The directory must already
    // exist; it is not created here.
    options.outDir = ExistingDirectory(options.outDir, "--out");
    return options;
}

std::string ReadKeyScriptFile(const std::string& keysFile) {
    if (keysFile.empty()) return "";
    FILE* file = keysFile == "-" ? stdin : fopen(keysFile.c_str(), "rb");
    if (file == nullptr) SetupError("--keys: cannot read " + keysFile + ": " + strerror(errno));
    std::string script;
    char chunk[4096];
    size_t count;
    while ((count = fread(chunk, 1, sizeof chunk, file)) > 0) script.append(chunk, count);
    // fread returns 0 both at the end of the file and on an error, so only ferror shows that the
    // script was cut short.
    if (ferror(file)) SetupError("--keys: cannot read " + keysFile);
    if (file != stdin) fclose(file);
    return script;
}

std::vector<KeyScriptStep> ReadKeyScriptSteps(const std::string& keysFile) {
    std::string script = ReadKeyScriptFile(keysFile);
    KeyScriptReader reader;
    // The reader keeps a pointer to the script's text, so script must stay alive and unchanged
    // until the loop ends.
    KeyScriptStart(&reader, script.data(), script.size());
    std::vector<KeyScriptStep> steps;
    for (;;) {
        // The steps can outnumber the tokens: each quoted character is a step of its own, and a
        // snap after typed keys is preceded by a wait. The script "ab" snap x, with ab in quotes,
        // gives two keys, a wait and the snap.
        KeyScriptStep step = KeyScriptNext(&reader);
        if (step.kind == kStepEnd) return steps;
        if (step.kind == kStepError)
            SetupError("key script line " + std::to_string(step.line) + ": bad token '" + step.text +
                       "': " + step.problem);
        steps.push_back(step);
    }
}
