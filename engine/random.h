#pragma once
// The game's one source of random draws, seeded by the host so a run can repeat exactly.
#include <cstdint>

namespace engine {

void seedRandom(uint64_t seed);
// A uniform non-negative integer.
int randomInt();
// A uniform integer in [lo, hi].
int randomInt(int lo, int hi);
// A uniform float in [0, 1).
float random01();

} // namespace engine
