#pragma once
// Work-arounds for two faults of SDL's software renderer (seen in SDL 2.26) when it draws
// textured triangles:
// - a pair of triangles that forms an upright rectangle is drawn as one rectangle copy,
//   and when the picture on it is turned by a quarter turn (a sprite at 90 or 270
//   degrees) the copy comes out mirrored;
// - it interpolates picture coordinates in 32-bit integers that overflow when a triangle
//   is large and reaches far into its picture (a full-screen background turned a little),
//   and then reads outside the picture.
// Cutting such triangles into smaller ones avoids both; the exact triangle path draws the
// pieces.
#include <SDL.h>

#include <vector>

namespace engine {

// Triangles, three vertices each; picture size in pixels.
void prepareSoftwareTriangles(std::vector<SDL_Vertex>& triangles, int pictureWidth, int pictureHeight);

} // namespace engine
