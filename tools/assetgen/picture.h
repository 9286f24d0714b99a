// Draws one picture of the manifest: its layers in order on a transparent background, SVG
// art through librsvg, emoji and labels through SDL_ttf.
#pragma once

#include <string>

#include "tools/assetgen/fonts.h"
#include "tools/assetgen/image.h"
#include "tools/assetgen/manifest.h"
#include "tools/assetgen/svg.h"

namespace assetgen {

// Returns the picture, or an empty image with `error` set.
Image drawPicture(const PictureDesc& desc, const Fonts& fonts, SvgLibrary& art, std::string& error);

}  // namespace assetgen
