// Pictures drawn from the SVG art of assets/art/ with librsvg. Each file is read and
// checked once (and once more for each extra stylesheet a picture lays over it).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "tools/assetgen/image.h"
#include "tools/assetgen/manifest.h"

namespace assetgen {

// Draws an SVG document held in memory (the disc that stands in for an emoji) over its
// whole viewBox at width x height. Returns the picture, or an empty one with `error` set.
Image drawSvgText(const std::string& svg, int width, int height, std::string& error);

class SvgLibrary {
public:
    explicit SvgLibrary(std::filesystem::path artFolder);
    ~SvgLibrary();
    SvgLibrary(const SvgLibrary&) = delete;
    SvgLibrary& operator=(const SvgLibrary&) = delete;

    // Reads the file (and stylesheet) and checks that every part is there and that a
    // whole drawing has the picture's proportions, so that a bad drawing is reported
    // before anything is written. Returns "" or the reason.
    std::string check(const SvgArt& art, int width, int height);
    // Draws the art at width x height. Returns the picture, or an empty one with `error`.
    Image draw(const SvgArt& art, int width, int height, std::string& error);

    const std::filesystem::path& folder() const { return folder_; }

private:
    struct Drawing;
    Drawing* open(const SvgArt& art, std::string& error);

    std::filesystem::path folder_;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Drawing>> drawings_;
};

}  // namespace assetgen
