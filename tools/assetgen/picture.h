// Draws one picture of the manifest: its SVG art, then its layers in order over it (shapes
// written as SVG, both drawn by librsvg; emoji and labels through SDL_ttf) on a
// transparent background.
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
