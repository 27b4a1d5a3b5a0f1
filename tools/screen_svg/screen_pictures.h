// The pictures of the screens that the README shows: each docs/screens/NAME.svg is drawn
// from the golden screen tests/scenarios/golden/NAME.screen of the scenario tests.
#pragma once
#include <string>
#include <vector>

// Folders below the source tree.
extern const char kPictureFolder[];
extern const char kGoldenFolder[];
// The command, run at the top of the source tree after a build, that redraws every picture.
extern const char kRedrawCommand[];

// The NAME of every picture in the source tree's picture folder, sorted.
std::vector<std::string> PictureNames(const std::string& sourceDir);
std::string PicturePath(const std::string& sourceDir, const std::string& name);
std::string GoldenPath(const std::string& sourceDir, const std::string& name);

// Reads or writes a whole file; false when it cannot be read or written.
bool ReadWholeFile(const std::string& path, std::string* content);
bool WriteWholeFile(const std::string& path, const std::string& content);
// Draws the snapshot in the file; false with the reason in *error.
bool DrawSnapshotFile(const std::string& path, std::string* svg, std::string* error);
// Redraws every picture that its golden screen now draws differently, leaving the others
// untouched. The paths written go to *redrawn; a golden screen that cannot be drawn or a
// picture that cannot be written goes to *problems, and the result is then false.
bool RedrawPictures(const std::string& sourceDir, std::vector<std::string>* redrawn,
                    std::vector<std::string>* problems);
