// zu154-screen-svg: draws a snapshot of the scripted console as an SVG image, and
// redraws the README's pictures of the screens from the golden screens.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "screen_svg/screen_pictures.h"
#include "tools/build/tool_version.h"

namespace {
const char kUsage[] =
    "usage: zu154-screen-svg SNAPSHOT [SVG]   draw one snapshot (to standard output without SVG)\n"
    "       zu154-screen-svg --update [SOURCE_DIR]\n"
    "                                         redraw every docs/screens/NAME.svg from\n"
    "                                         tests/scenarios/golden/NAME.screen\n"
    "       zu154-screen-svg --help | -h | --version\n";

// A call the tool cannot run: what is wrong and where the usage is, each line beginning
// with the tool's name; exit code 2.
int Usage(const std::string& problem) {
    fprintf(stderr, "zu154-screen-svg: %s\n", problem.c_str());
    fputs(
        "zu154-screen-svg: usage: zu154-screen-svg SNAPSHOT [SVG] | --update [SOURCE_DIR]"
        " (zu154-screen-svg --help says more)\n",
        stderr);
    return 2;
}

int DrawOne(const char* snapshotPath, const char* svgPath) {
    std::string svg, error;
    if (!DrawSnapshotFile(snapshotPath, &svg, &error)) {
        fprintf(stderr, "zu154-screen-svg: %s\n", error.c_str());
        return 1;
    }
    if (svgPath == nullptr) {
        fputs(svg.c_str(), stdout);
        return 0;
    }
    if (!WriteWholeFile(svgPath, svg)) {
        fprintf(stderr, "zu154-screen-svg: %s: cannot be written\n", svgPath);
        return 1;
    }
    return 0;
}

// Redraws the pictures that changed and names each one written.
int UpdatePictures(const std::string& sourceDir) {
    std::vector<std::string> redrawn, problems;
    bool clean = RedrawPictures(sourceDir, &redrawn, &problems);
    for (const std::string& path : redrawn) printf("redrawn %s\n", path.c_str());
    for (const std::string& problem : problems) fprintf(stderr, "zu154-screen-svg: %s\n", problem.c_str());
    return clean ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && AsksForVersion(argv[1])) {
        PrintToolVersion("zu154-screen-svg");
        return 0;
    }
    if (argc >= 2 && strcmp(argv[1], "--update") == 0) {
        if (argc > 3) return Usage("--update takes at most one folder");
        return UpdatePictures(argc == 3 ? argv[2] : ".");
    }
    if (argc < 2) return Usage("no snapshot given");
    if (argv[1][0] == '-') return Usage(std::string("unknown option ") + argv[1]);
    if (argc > 3) return Usage("too many operands");
    return DrawOne(argv[1], argc == 3 ? argv[2] : nullptr);
}
