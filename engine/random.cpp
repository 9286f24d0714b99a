/*
 * Serves every draw from one shared generator with a fixed first seed, so each draw shifts the
 * results of later ones.
 */
#include "engine/random.h"

#include <random>

namespace engine {

namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 g(0x9E3779B97F4A7C15ull);
    return g;
}
} // namespace

void seedRandom(uint64_t seed) { generator().seed(seed); }
// Dropping 33 of 64 bits leaves 31, which fit a non-negative int.
int randomInt() { return static_cast<int>(generator()() >> 33); }
int randomInt(int lo, int hi) {
    // Returns without using up a draw.
    if (hi <= lo) return lo;
    return lo + static_cast<int>(generator()() % static_cast<uint64_t>(hi - lo + 1));
}
float random01() { return static_cast<float>(generator()() >> 40) / static_cast<float>(1ull << 24); }

} // namespace engine
