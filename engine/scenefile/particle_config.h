#pragma once
// The settings of a particle file, read once per file.
#include <memory>
#include <string>
#include <string_view>

#include "engine/geometry.h"
#include "engine/particles.h"

namespace engine {

struct ParticleRange {
    float base = 0, variance = 0; // a draw is base + variance x (-1..1)
};

struct ParticleConfig {
    std::string file;
    bool radiusMode = false; // emitterType 1: particles circle the emitter
    int maxParticles = 0;
    float duration = -1; // seconds of emitting; -1 for ever
    float emissionRate = 0; // particles per second
    ParticleRange life, angle, speed, radialAccel, tangentialAccel;
    Vec2 gravity, positionVariance;
    ParticleRange startColor[4], finishColor[4]; // r, g, b, a in 0..1
    ParticleRange startSize, finishSize;         // finish base -1: keeps the start size
    ParticleRange startSpin, finishSpin;         // degrees
    ParticleRange startRadius, finishRadius, rotatePerSecond;
    std::string texture; // as the file names it
    ParticlePositionType positionType = ParticlePositionType::Free;
};

// Null when the file is missing (reported as missing in `where`); a file with faults
// gives defaults where it is wrong, the faults logged once.
std::shared_ptr<const ParticleConfig> particleConfig(std::string_view file, std::string_view where);
void clearParticleConfigs();

} // namespace engine
