// zu154-release: builds and checks the release file and the release ZIP's check record.
#include <signal.h>
#include <stdio.h>
#include <string.h>

#include "fat_image.h"
#include "release_list.h"
#include "release_pack.h"
#include "release_sample.h"
#include "zip_record.h"

// One line per command: how to call it and what it does.
static const char kCommands[] =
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
    "  help                 show this text (also -h and --help)\n";

static int Usage() {
    fputs(kCommands, stderr);
    return 2;
}

static bool AsksForHelp(const char* word) {
    return strcmp(word, "help") == 0 || strcmp(word, "-h") == 0 || strcmp(word, "--help") == 0;
}

int main(int argc, char** argv) {
    // A file-size limit then fails the write, which the command reports and undoes,
    // instead of killing the tool halfway through it.
    signal(SIGXFSZ, SIG_IGN);
    if (argc < 2) return Usage();
    const char* command = argv[1];
    if (AsksForHelp(command)) {
        fputs(kCommands, stdout);
        return 0;
    }
    int operands = argc - 2;
    if (strcmp(command, "sample") == 0 && operands == 1) return SampleCommand(argv[2]);
    if (strcmp(command, "pack") == 0 && operands == 3) return PackCommand(argv[2], argv[3], argv[4]);
    if (strcmp(command, "image") == 0) return ImageCommand(operands, argv + 2);
    if (strcmp(command, "list") == 0 && operands == 1) return ListCommand(argv[2]);
    if (strcmp(command, "stamp") == 0 && operands == 1) return StampCommand(argv[2]);
    if (strcmp(command, "verify") == 0 && operands == 1) return VerifyCommand(argv[2]);
    return Usage();
}
