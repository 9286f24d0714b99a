// Draws one picture of the manifest: its SVG art through librsvg, then its layers in
// order over it (shapes through SDL's software renderer, emoji and labels through
// SDL_ttf) on a transparent background.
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
