// zu154-release: builds and checks the release file and the release ZIP's check record.
#include <signal.h>
#include <stdio.h>
#include <string.h>

#include "fat_image.h"
#include "release_list.h"
#include "release_pack.h"
#include "release_sample.h"
#include "tools/build/tool_version.h"
#include "zip_record.h"

namespace {
// One line per command: how to call it and what it does.
const char kCommands[] =
    "usage: zu154-release COMMAND ARGUMENTS\n"
    "  sample DIR           write the 20 release files, with their names and sizes, into DIR\n"
    "  pack STUB DIR OUT    make the release file OUT from the installer STUB and the files in DIR\n"
    "  list FILE            show the entries of a release file and whether its directory is consistent\n"
    "  stamp ZIP            write the integrity record into the release ZIP's comment\n"
    "  verify ZIP           run the installer's integrity test on the release ZIP; exit 0 when it passes\n"
    "  image hd OUT DIR [--cylinders N]\n"
    "                       write a FAT16 hard-disk image (16 heads, 63 sectors, default 130 cylinders)\n"
    "                       holding the files and folders under DIR, with their dates and attributes\n"
    "  image floppy OUT DIR [--boot DISKETTE]\n"
    "                       write a 1.44 MB FAT12 diskette image holding DIR, or a copy of DISKETTE\n"
    "                       with DIR added (its boot sector and system files kept)\n"
    "  image add IMG DIR    add the files and folders under DIR to the image IMG, replacing same names\n"
    "  image extract IMG DIR\n"
    "                       copy every file and folder of the FAT image IMG into the new or empty DIR\n"
    "  help                 show this text (also -h and --help)\n"
    "  --version            the release and the commit the tool was built from\n";
}  // namespace

struct Command {
    const char* name;
    const char* operands;
    int count;
};

namespace {
const Command kCommandTable[] = {
    {"sample", "DIR", 1}, {"pack", "STUB DIR OUT", 3}, {"list", "FILE", 1},
    {"stamp", "ZIP", 1},  {"verify", "ZIP", 1},
};

// A call the tool cannot run: what is wrong and the short form of every command, each line
// beginning with the tool's name; exit code 2.
int Usage(const char* problem, const char* word) {
    if (word != nullptr)
        fprintf(stderr, "zu154-release: %s '%s'\n", problem, word);
    else
        fprintf(stderr, "zu154-release: %s\n", problem);
    fputs(
        "zu154-release: usage: zu154-release sample DIR | pack STUB DIR OUT | list FILE | stamp ZIP | verify "
        "ZIP"
        " | image hd|floppy|add|extract ... (zu154-release --help says what each does)\n",
        stderr);
    return 2;
}

bool AsksForHelp(const char* word) {
    return strcmp(word, "help") == 0 || strcmp(word, "-h") == 0 || strcmp(word, "--help") == 0;
}

int Run(const char* command, char** operands) {
    if (strcmp(command, "sample") == 0) return SampleCommand(operands[0]);
    if (strcmp(command, "pack") == 0) return PackCommand(operands[0], operands[1], operands[2]);
    if (strcmp(command, "list") == 0) return ListCommand(operands[0]);
    if (strcmp(command, "stamp") == 0) return StampCommand(operands[0]);
    return VerifyCommand(operands[0]);
}
}  // namespace

int main(int argc, char** argv) {
    // A file-size limit then fails the write, which the command reports and undoes,
    // instead of killing the tool halfway through it.
    signal(SIGXFSZ, SIG_IGN);
    if (argc < 2) return Usage("no command given", nullptr);
    const char* command = argv[1];
    if (AsksForHelp(command)) {
        fputs(kCommands, stdout);
        return 0;
    }
    if (AsksForVersion(command)) {
        PrintToolVersion("zu154-release");
        return 0;
    }
    // image checks its own operands, which depend on its kind.
    if (strcmp(command, "image") == 0) return ImageCommand(argc - 2, argv + 2);
    for (const Command& known : kCommandTable) {
        if (strcmp(command, known.name) != 0) continue;
        if (argc - 2 == known.count) return Run(command, argv + 2);
        char wanted[64];
        snprintf(wanted, sizeof wanted, "%s takes %s, not %d operand%s", known.name, known.operands, argc - 2,
                 argc - 2 == 1 ? "" : "s");
        return Usage(wanted, nullptr);
    }
    return Usage("unknown command", command);
}
