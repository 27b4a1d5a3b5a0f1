/*
 * Draws snapshot files as SVG text and keeps a folder of pictures in step with the golden
 * snapshots. The picture folder is itself the list of work: RedrawPictures takes the names from
 * the files found there, draws the snapshot of the same name for each and compares the result with
 * the picture on disk. A golden snapshot without a picture is therefore passed over until a file
 * of its name, even an empty one, stands in the folder.
 */
#include "screen_svg/screen_pictures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "screen_svg/screen_snapshot.h"
#include "screen_svg/svg_screen.h"

// The header's extern declarations give these constants external linkage, which const alone would
// deny them.
const char kPictureFolder[] = "docs/screens";
const char kGoldenFolder[] = "tests/scenarios/golden";
const char kRedrawCommand[] = "build/zu154-screen-svg --update";

namespace {

const char kPictureExtension[] = ".svg";
const char kSnapshotExtension[] = ".screen";

}  // namespace

std::vector<std::string> PictureNames(const std::string& sourceDir) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overload, a folder that cannot be opened gives an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(sourceDir + "/" + kPictureFolder, error))
        if (entry.path().extension() == kPictureExtension) names.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting keeps the order of the work and its messages the
    // same everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

std::string PicturePath(const std::string& sourceDir, const std::string& name) {
    return sourceDir + "/" + kPictureFolder + "/" + name + kPictureExtension;
}

std::string GoldenPath(const std::string& sourceDir, const std::string& name) {
    return sourceDir + "/" + kGoldenFolder + "/" + name + kSnapshotExtension;
}

bool ReadWholeFile(const std::string& path, std::string* content) {
    // Binary mode here and in WriteWholeFile keeps line endings as they are, so that
    // RedrawPictures compares exact bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    *content = text.str();
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

bool DrawSnapshotFile(const std::string& path, std::string* svg, std::string* error) {
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        *error = path + ": cannot be read";
        return false;
    }
    ScreenSnapshot snapshot;
    if (!ParseSnapshot(text, &snapshot, error)) {
        *error = path + ": " + *error;
        return false;
    }
    *svg = DrawScreenSvg(snapshot);
    return true;
}

bool RedrawPictures(const std::string& sourceDir, std::vector<std::string>* redrawn,
                    std::vector<std::string>* problems) {
    bool clean = true;
    for (const std::string& name : PictureNames(sourceDir)) {
        std::string svg, error, old;
        std::string path = PicturePath(sourceDir, name);
        if (!DrawSnapshotFile(GoldenPath(sourceDir, name), &svg, &error)) {
            problems->push_back(error);
            // A picture that cannot be read counts as changed and is written anew.
            clean = false;
        } else if (!ReadWholeFile(path, &old) || old != svg) {
            if (WriteWholeFile(path, svg)) {
                redrawn->push_back(path);
            } else {
                problems->push_back(path + ": cannot be written");
                clean = false;
            }
        }
    }
    return clean;
}
