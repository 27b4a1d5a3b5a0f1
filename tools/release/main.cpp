// zu154-release: builds and checks the release file and the release ZIP's check record.
#include <signal.h>
#include <stdio.h>
#include <string.h>

#include "release_list.h"
#include "release_pack.h"
#include "release_sample.h"
#include "zip_record.h"

static int Usage() {
    fputs("usage: zu154-release sample DIR\n"
          "       zu154-release pack STUB DIR OUT\n"
          "       zu154-release list FILE\n"
          "       zu154-release stamp ZIP\n"
          "       zu154-release verify ZIP\n",
          stderr);
    return 2;
}

int main(int argc, char** argv) {
    // A file-size limit then fails the write, which the command reports and undoes,
    // instead of killing the tool halfway through it.
    signal(SIGXFSZ, SIG_IGN);
    if (argc < 2) return Usage();
    const char* command = argv[1];
    int operands = argc - 2;
    if (strcmp(command, "sample") == 0 && operands == 1) return SampleCommand(argv[2]);
    if (strcmp(command, "pack") == 0 && operands == 3) return PackCommand(argv[2], argv[3], argv[4]);
    if (strcmp(command, "list") == 0 && operands == 1) return ListCommand(argv[2]);
    if (strcmp(command, "stamp") == 0 && operands == 1) return StampCommand(argv[2]);
    if (strcmp(command, "verify") == 0 && operands == 1) return VerifyCommand(argv[2]);
    return Usage();
}
