// Draws one picture of the manifest: shapes through SDL's software renderer, emoji and
// labels through SDL_ttf, layered in order on a transparent background.
#pragma once

#include <string>

#include "tools/assetgen/fonts.h"
#include "tools/assetgen/image.h"
#include "tools/assetgen/manifest.h"

namespace assetgen {

// Returns the picture, or an empty image with `error` set.
Image drawPicture(const PictureDesc& desc, const Fonts& fonts, std::string& error);

}  // namespace assetgen
