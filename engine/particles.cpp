/*
 * Simulates and draws particle effects described by a shared, read-only configuration. create()
 * loads the configuration and picture and seeds the generator. Each update() first emits new
 * particles while the system is active, then ages, moves and recolours the living ones, which
 * draw() turns into tinted squares. Stopping only ends emission, so update() still runs the living
 * particles down. The order of the random draws in emit() is part of the result: adding, moving or
 * skipping one changes the particles that follow in a repeated run.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/files.h"
#include "engine/render.h"
#include "engine/scenefile/particle_config.h"
#include "engine/trace.h"

namespace engine {

namespace {

constexpr float kRadians = 3.14159265358979f / 180.0f;

// FNV-1a over the bytes, so a file name gives the same seed with any standard library, which
// std::hash would not promise.
uint32_t hashName(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

// `unit` runs from -1 to 1 here, so base 10 with variance 3 gives 7 to 13.
float pick(const ParticleRange& r, float unit) { return r.base + r.variance * unit; }

// Clamped first because a colour stepped by its rate can end slightly outside 0..1, which would
// wrap around in a byte.
uint8_t toByte(float unit) { return uint8_t(std::lround(std::clamp(unit, 0.0f, 1.0f) * 255)); }

// The particle's square in node space: centred on `at`, turned clockwise by `degrees`.
Affine squareAt(Vec2 at, float size, float degrees) {
    float cs = std::cos(degrees * kRadians), sn = std::sin(degrees * kRadians);
    float h = size * 0.5f;
    Affine m;
    m.a = cs;
    m.b = -sn;
    m.c = sn;
    m.d = cs;
    // The square's own centre (h, h) must land on `at`, so the turned centre is subtracted. With
    // size 10 and no turn this moves the corner to `at` minus (5, 5).
    m.tx = at.x - (m.a * h + m.c * h);
    m.ty = at.y - (m.b * h + m.d * h);
    return m;
}

// Looks beside the particle file first, as particle editors save the picture there.
TexturePtr textureFor(const std::string& file, const std::string& picture) {
    if (picture.empty()) return nullptr;
    auto slash = file.rfind('/');
    // "fx/fire.plist" with the picture "spark.png" tries "fx/spark.png" first; a file name without
    // a slash goes straight to the plain picture name.
    if (slash != std::string::npos) {
        std::string beside = file.substr(0, slash + 1) + picture;
        if (files().exists(beside)) return textures().get(beside);
    }
    return textures().get(picture);
}

} // namespace

ParticleSystem::ParticleSystem() { setAnchor({0.5f, 0.5f}); }
ParticleSystem::~ParticleSystem() = default;

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& file) {
    auto ps = std::make_shared<ParticleSystem>();
    ps->file_ = file;
    ps->config_ = file.empty() ? nullptr : particleConfig(file, "particle effect");
    if (ps->config_) {
        ps->positionType_ = ps->config_->positionType;
        ps->texture_ = textureFor(file, ps->config_->texture);
        ps->particles_.reserve(size_t(ps->config_->maxParticles));
        ps->active_ = ps->config_->maxParticles > 0;
    }
    // Must follow the assignment of file_, from which the seed is hashed.
    ps->seed();
    return ps;
}

float ParticleSystem::duration() const { return config_ ? config_->duration : -1; }
size_t ParticleSystem::maxParticles() const { return config_ ? size_t(config_->maxParticles) : 0; }

// Mixing in the reset count gives each restart another sequence that is still repeatable. Before
// the first reset the product is 0 and the seed is the plain hash.
void ParticleSystem::seed() { random_.seed(hashName(file_) ^ (resets_ * 0x9E3779B9u)); }

// Keeps the top 24 of 32 bits, which a float holds exactly, so the largest result is
// 16777215/16777216 and 1 is never reached.
float ParticleSystem::draw01() { return float(random_() >> 8) * (1.0f / 16777216.0f); }

void ParticleSystem::resetSystem() {
    trace().emit("particle", {{"file", file_}, {"op", "start"}});
    particles_.clear();
    emitted_ = 0;
    emitCounter_ = 0;
    // Counted before seeding, since seed() mixes the count in.
    ++resets_;
    seed();
    active_ = config_ && config_->maxParticles > 0;
}

void ParticleSystem::stopSystem() {
    trace().emit("particle", {{"file", file_}, {"op", "stop"}});
    stopQuietly();
}

// update() also comes here when the duration runs out, so an effect that ends by itself leaves no
// stop event in the trace.
void ParticleSystem::stopQuietly() {
    active_ = false;
    emitCounter_ = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::emit(Vec2 worldOrigin) {
    // Needs a loaded configuration; update() returns before this when there is none.
    const ParticleConfig& c = *config_;
    Particle p{};
    p.life = std::max(0.0f, pick(c.life, draw11()));
    p.pos = {c.positionVariance.x * draw11(), c.positionVariance.y * draw11()};
    p.origin = worldOrigin;
    // A life of 0 gives zero rates instead of a division by zero; the update() that emitted such a
    // particle also removes it.
    const float lifeInverse = p.life > 0 ? 1 / p.life : 0;
    for (int i = 0; i < 4; ++i) {
        float from = std::clamp(pick(c.startColor[i], draw11()), 0.0f, 1.0f);
        float to = std::clamp(pick(c.finishColor[i], draw11()), 0.0f, 1.0f);
        p.color[i] = from;
        // Change per second: from 0.2 to 0.8 over a life of 2 seconds is 0.3.
        p.deltaColor[i] = (to - from) * lifeInverse;
    }
    p.size = std::max(0.0f, pick(c.startSize, draw11()));
    // A finish size of exactly -1 means the size stays as it started. No random number is drawn
    // then.
    float endSize = c.finishSize.base == -1 ? p.size : std::max(0.0f, pick(c.finishSize, draw11()));
    p.deltaSize = (endSize - p.size) * lifeInverse;
    p.spin = pick(c.startSpin, draw11());
    p.deltaSpin = (pick(c.finishSpin, draw11()) - p.spin) * lifeInverse;

    float angle = pick(c.angle, draw11()) * kRadians;
    if (!c.radiusMode) {
        float speed = pick(c.speed, draw11());
        p.velocity = Vec2{std::cos(angle), std::sin(angle)} * speed;
        p.radialAccel = pick(c.radialAccel, draw11());
        p.tangentialAccel = pick(c.tangentialAccel, draw11());
    } else {
        p.radius = pick(c.startRadius, draw11());
        p.deltaRadius = (pick(c.finishRadius, draw11()) - p.radius) * lifeInverse;
        p.angle = angle;
        // Held in radians per second from here on, to match `angle`; spin stays in degrees until
        // squareAt() converts it.
        p.degreesPerSecond = pick(c.rotatePerSecond, draw11()) * kRadians;
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (!config_) return;
    const ParticleConfig& c = *config_;
    const size_t most = size_t(c.maxParticles);
    if (active_ && c.emissionRate > 0) {
        const float every = 1 / c.emissionRate;
        // No time is saved up while the system is full, so freed places are not filled in a burst.
        // At 20 particles a second, a step of 0.12 from zero emits two and carries 0.02 over.
        if (particles_.size() < most) emitCounter_ += dt;
        // Only free particles need the emitter's world position at birth; the others follow the
        // node and keep a zero origin.
        Vec2 origin = positionType_ == ParticlePositionType::Free ? convertToWorldSpace({0, 0}) : Vec2{};
        while (particles_.size() < most && emitCounter_ > every) {
            emit(origin);
            emitCounter_ -= every;
        }
        emitted_ += dt;
        if (c.duration >= 0 && emitted_ > c.duration) stopQuietly();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) {
            // The last particle fills the gap, which is cheap but changes the order. The index
            // stays put because this slot now holds a particle not yet stepped.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (!c.radiusMode) {
            float length = p.pos.length();
            // A particle exactly on its origin has no direction, so its radial and tangential pull
            // are zero rather than the result of a division by zero.
            Vec2 radial = length > 0 ? p.pos * (1 / length) : Vec2{};
            Vec2 tangential{-radial.y, radial.x};
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + c.gravity;
            p.velocity = p.velocity + accel * dt;
            p.pos = p.pos + p.velocity * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Rebuilt from angle and radius at each step, so the random start offset from emit()
            // does not last in this mode. Angle 0 lies to the left: radius 10 gives x = -10.
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        for (int k = 0; k < 4; ++k) p.color[k] += p.deltaColor[k] * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.spin += p.deltaSpin * dt;
        ++i;
    }
}

void ParticleSystem::draw(Renderer& r, const DrawState& s) {
    if (particles_.empty()) return;
    const bool freeMode = positionType_ == ParticlePositionType::Free;
    // Birth points are kept in world space. Taking them into node space here lets s.world carry
    // them back unchanged, so they stay put when the node moves, while the offset in p.pos still
    // turns and scales with the node.
    const Affine toNode = freeMode ? s.world.inverse() : Affine{};
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        Vec2 at = freeMode ? toNode.apply(p.origin) + p.pos : p.pos;
        DrawState ps;
        ps.world = s.world * squareAt(at, p.size, p.spin);
        ps.opacity = uint8_t(unsigned(s.opacity) * toByte(p.color[3]) / 255);
        ps.color = {uint8_t(unsigned(s.color.r) * toByte(p.color[0]) / 255),
                    uint8_t(unsigned(s.color.g) * toByte(p.color[1]) / 255),
                    uint8_t(unsigned(s.color.b) * toByte(p.color[2]) / 255)};
        if (ps.opacity == 0) continue;
        if (texture_) {
            Size t = texture_->size();
            r.drawTexture(*texture_, {0, 0, t.width, t.height}, {p.size, p.size}, ps, false, false);
        } else {
            // Without its picture a particle is a square with a fainter rim.
            DrawState rim = ps;
            rim.opacity = uint8_t(ps.opacity * 2 / 5);
            r.fillRect({0, 0, p.size, p.size}, rim);
            // The full-strength square comes second, over the middle half: at size 8 it spans 2 to
            // 6 on both axes.
            r.fillRect({p.size * 0.25f, p.size * 0.25f, p.size * 0.5f, p.size * 0.5f}, ps);
        }
    }
}

ParticleSystem* addStoppedEffect(Node* parent, const std::string& file, Vec2 at, int z) {
    auto effect = ParticleSystem::create(file);
    effect->setPosition(at);
    if (parent) parent->addChild(effect, z);
    effect->stopSystem();
    return effect.get();
}

} // namespace engine
