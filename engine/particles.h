#pragma once
// Particle effects from ".plist" files in the common XML property-list particle format
// (gravity and radius emitters, colours, sizes and spins that change over a particle's
// life). The node's position is the emitter.
//
// A new system starts emitting at once, as effects placed in scene files do; the game
// stops and restarts it with stopSystem() and resetSystem(). Each system draws from its
// own random sequence, seeded from its file, so a run repeats exactly.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/texture.h"

namespace engine {

struct ParticleConfig;

enum class ParticlePositionType {
    Free,     // particles already emitted stay where they are in the world
    Relative, // they move with the node
    Grouped,  // the same: they move with the node
};

class ParticleSystem : public Node {
public:
    // A missing file is reported and gives an inert node that never emits.
    static std::shared_ptr<ParticleSystem> create(const std::string& file);
    ParticleSystem();
    ~ParticleSystem() override;

    // Starts or restarts from the beginning (particles alive are dropped).
    void resetSystem();
    // Stops emitting; particles alive live out their lives.
    void stopSystem();
    // The same without a trace event (effects that a scene file holds stopped).
    void stopQuietly();
    bool isActive() const { return active_; }
    size_t particleCount() const { return particles_.size(); }
    const std::string& file() const { return file_; }
    // Seconds of emitting after a reset; -1 for ever.
    float duration() const;
    size_t maxParticles() const;

    ParticlePositionType positionType() const { return positionType_; }
    void setPositionType(ParticlePositionType type) { positionType_ = type; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& r, const DrawState& s) override;
    const char* kind() const override { return "ParticleSystem"; }

private:
    struct Particle {
        Vec2 pos;    // from its origin, in node space
        Vec2 origin; // free: the emitter in the world at birth
        float color[4], deltaColor[4];
        float size, deltaSize;
        float spin, deltaSpin;
        float life;
        // gravity emitters
        Vec2 velocity;
        float radialAccel, tangentialAccel;
        // radius emitters
        float angle, degreesPerSecond, radius, deltaRadius;
    };
    void emit(Vec2 worldOrigin);
    void seed();
    float draw01();
    float draw11() { return draw01() * 2 - 1; }

    std::string file_;
    std::shared_ptr<const ParticleConfig> config_;
    TexturePtr texture_;
    ParticlePositionType positionType_ = ParticlePositionType::Free;
    std::vector<Particle> particles_;
    bool active_ = false;
    float emitted_ = 0; // seconds since the reset
    float emitCounter_ = 0;
    unsigned resets_ = 0;
    std::mt19937 random_;
};

using ParticleSystemPtr = std::shared_ptr<ParticleSystem>;

// An effect placed at `at` in `parent` at local z `z` and stopped at once (made ready for
// a scene's steps to start it).
ParticleSystem* addStoppedEffect(Node* parent, const std::string& file, Vec2 at, int z);

} // namespace engine
