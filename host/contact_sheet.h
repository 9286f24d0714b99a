#pragma once
// A contact sheet: one PNG with a labelled thumbnail of every screenshot in a folder and
// its subfolders, in the order of their paths, so a whole run can be looked over at once.
// Each subfolder (the shots of one story script) starts a row of its own.
#include <string>
#include <vector>

namespace host {

// The PNG files below `folder`, sorted by their path relative to it, numbers by their
// value ("level2/..." before "level10/...").
std::vector<std::string> findShots(const std::string& folder);

// False with a one-line reason when there is nothing to show or the sheet cannot be written.
bool writeContactSheet(const std::string& shotsFolder, const std::string& sheetPath, std::string& error);

} // namespace host
