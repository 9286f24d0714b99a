#include "engine/render/software_triangles.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kEpsilon = 0.01f;
// Triangle area (pixels) times the farthest picture coordinate (pixels) that stays clear
// of the overflow: SDL's sums reach about 8 times this, well below 2^31.
constexpr double kLargest = 1.0e8;
constexpr int kMostCuts = 10;

bool zero(float v) { return std::fabs(v) < kEpsilon; }

// The picture runs along the edge p -> q in v only (along x) or in u only (along y):
// turned by a quarter of a turn against the screen.
bool turnedEdge(const SDL_Vertex& p, const SDL_Vertex& q) {
    float dx = q.position.x - p.position.x, dy = q.position.y - p.position.y;
    float du = q.tex_coord.x - p.tex_coord.x, dv = q.tex_coord.y - p.tex_coord.y;
    if (zero(dy) && !zero(dx)) return zero(du * 1000) && !zero(dv * 1000);
    if (zero(dx) && !zero(dy)) return zero(dv * 1000) && !zero(du * 1000);
    return false;
}

// The corner of the triangle between two upright, turned edges, or -1.
int turnedRightAngle(const SDL_Vertex* t) {
    for (int i = 0; i < 3; ++i)
        if (turnedEdge(t[i], t[(i + 1) % 3]) && turnedEdge(t[i], t[(i + 2) % 3])) return i;
    return -1;
}

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    auto mix = [](Uint8 x, Uint8 y) { return Uint8((unsigned(x) + y + 1) / 2); };
    return {{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
            {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)},
            {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

double weight(const SDL_Vertex* t, int w, int h) {
    double area = std::fabs(double(t[1].position.x - t[0].position.x) * (t[2].position.y - t[0].position.y) -
                            double(t[2].position.x - t[0].position.x) * (t[1].position.y - t[0].position.y)) / 2;
    double reach = 1;
    for (int i = 0; i < 3; ++i)
        reach = std::max({reach, std::fabs(double(t[i].tex_coord.x) * w), std::fabs(double(t[i].tex_coord.y) * h)});
    return area * reach;
}

// Cuts into four by the midpoints of the edges until each piece is small enough.
void addSmall(const SDL_Vertex* t, int w, int h, int cuts, std::vector<SDL_Vertex>& out) {
    if (cuts >= kMostCuts || weight(t, w, h) <= kLargest) {
        out.insert(out.end(), t, t + 3);
        return;
    }
    SDL_Vertex ab = midpoint(t[0], t[1]), bc = midpoint(t[1], t[2]), ca = midpoint(t[2], t[0]);
    const SDL_Vertex pieces[4][3] = {{t[0], ab, ca}, {ab, t[1], bc}, {ca, bc, t[2]}, {ab, bc, ca}};
    for (const auto& piece : pieces) addSmall(piece, w, h, cuts + 1, out);
}

// Cuts a turned right triangle from its corner to the middle of its long side; the two
// halves no longer pair up with anything into an upright rectangle.
void addUnturned(const SDL_Vertex* t, std::vector<SDL_Vertex>& out) {
    int corner = turnedRightAngle(t);
    if (corner < 0) {
        out.insert(out.end(), t, t + 3);
        return;
    }
    const SDL_Vertex& r = t[corner];
    const SDL_Vertex& a = t[(corner + 1) % 3];
    const SDL_Vertex& b = t[(corner + 2) % 3];
    SDL_Vertex m = midpoint(a, b);
    out.insert(out.end(), {r, a, m, r, m, b});
}

} // namespace

void prepareSoftwareTriangles(std::vector<SDL_Vertex>& triangles, int w, int h) {
    size_t count = triangles.size() - triangles.size() % 3;
    bool any = false;
    for (size_t i = 0; i < count && !any; i += 3)
        any = weight(&triangles[i], w, h) > kLargest || turnedRightAngle(&triangles[i]) >= 0;
    if (!any) return;
    std::vector<SDL_Vertex> small;
    for (size_t i = 0; i < count; i += 3) addSmall(&triangles[i], w, h, 0, small);
    std::vector<SDL_Vertex> out;
    out.reserve(small.size() * 2);
    for (size_t i = 0; i < small.size(); i += 3) addUnturned(&small[i], out);
    triangles.swap(out);
}

} // namespace engine
