/*
 * Loads particle settings from a property list and keeps one shared, read-only ParticleConfig per
 * resolved path. particleConfig resolves the name, returns the cached entry if there is one, and
 * otherwise runs readText, parsePlist and readConfig in turn. ConfigReader looks keys up in the
 * parsed dictionary and falls back to a default, reporting values of the wrong type. Problems are
 * flushed when the config is first built, so later cache hits do not log them again.
 */
#include "engine/scenefile/particle_config.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/files.h"
#include "engine/scenefile/plist.h"
#include "engine/scenefile/problems.h"

namespace engine {

namespace {

// More would only be a broken file asking for memory.
constexpr int kMostParticles = 10000;

class ConfigReader {
public:
    ConfigReader(const PlistDict& dict, Problems& problems) : dict_(dict), problems_(problems) {}

    float number(std::string_view key, float fallback) {
        auto it = dict_.find(key);
        if (it == dict_.end()) return fallback;
        const PlistValue& v = it->second;
        if (v.type == PlistValue::Type::Number && std::isfinite(v.number)) return float(v.number);
        if (v.type == PlistValue::Type::String) { // some tools write numbers as strings
            double d = 0;
            const char* end = v.text.data() + v.text.size();
            // from_chars ignores the locale and takes no leading space or plus sign; ptr must
            // reach the end, so "12.5" is read but "12px" is refused.
            auto [ptr, ec] = std::from_chars(v.text.data(), end, d);
            if (ec == std::errc() && ptr == end && std::isfinite(d)) return float(d);
        }
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", double(fallback));
        problems_.add("\"" + std::string(key) + "\" must be a number; " + shown + " is used");
        return fallback;
    }

    // The fallback is for the base only; a missing variance is 0, so draws do not spread.
    ParticleRange range(std::string_view key, std::string_view varianceKey, float fallback = 0) {
        return {number(key, fallback), number(varianceKey, 0)};
    }

    std::string text(std::string_view key) {
        auto it = dict_.find(key);
        if (it == dict_.end()) return "";
        if (it->second.type == PlistValue::Type::String) return it->second.text;
        problems_.add("\"" + std::string(key) + "\" must be a string; ignored");
        return "";
    }

    Problems& problems() { return problems_; }

private:
    const PlistDict& dict_;
    Problems& problems_;
};

void readConfig(ConfigReader& r, ParticleConfig& c) {
    float type = r.number("emitterType", 0);
    if (type != 0 && type != 1) r.problems().add("\"emitterType\" must be 0 (gravity) or 1 (radius); 0 is used");
    c.radiusMode = type == 1;

    float most = r.number("maxParticles", 0);
    if (most < 0 || most > kMostParticles) {
        r.problems().add("\"maxParticles\" must be 0 to " + std::to_string(kMostParticles));
        most = std::clamp(most, 0.0f, float(kMostParticles));
    }
    c.maxParticles = int(most);
    c.duration = r.number("duration", -1);
    c.life = r.range("particleLifespan", "particleLifespanVariance", 1);
    c.life.base = std::max(0.0f, c.life.base);
    float rate = r.number("emissionRate", 0);
    // Without a positive rate, one is chosen that keeps about maxParticles alive at once: 200
    // particles living 2 seconds give 100 per second. This needs the clamped count and life from
    // above; a life of 0 gives a rate of 0 instead of a division by zero.
    c.emissionRate = rate > 0 ? rate : (c.life.base > 0 ? float(c.maxParticles) / c.life.base : 0);

    c.angle = r.range("angle", "angleVariance");
    c.speed = r.range("speed", "speedVariance");
    c.gravity = {r.number("gravityx", 0), r.number("gravityy", 0)};
    c.radialAccel = r.range("radialAcceleration", "radialAccelVariance");
    c.tangentialAccel = r.range("tangentialAcceleration", "tangentialAccelVariance");
    c.positionVariance = {r.number("sourcePositionVariancex", 0), r.number("sourcePositionVariancey", 0)};

    static const char* const kChannels[] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) {
        std::string ch = kChannels[i];
        // Builds keys such as "startColorRed" and "startColorVarianceRed"; channels that are
        // missing become 1, which makes opaque white.
        c.startColor[i] = r.range("startColor" + ch, "startColorVariance" + ch, 1);
        c.finishColor[i] = r.range("finishColor" + ch, "finishColorVariance" + ch, 1);
    }
    c.startSize = r.range("startParticleSize", "startParticleSizeVariance", 16);
    c.finishSize = r.range("finishParticleSize", "finishParticleSizeVariance", -1);
    c.startSpin = r.range("rotationStart", "rotationStartVariance");
    c.finishSpin = r.range("rotationEnd", "rotationEndVariance");
    c.startRadius = r.range("maxRadius", "maxRadiusVariance");
    c.finishRadius = r.range("minRadius", "minRadiusVariance");
    c.rotatePerSecond = r.range("rotatePerSecond", "rotatePerSecondVariance");
    c.texture = r.text("textureFileName");

    float position = r.number("positionType", 0);
    if (position == 1)
        c.positionType = ParticlePositionType::Relative;
    else if (position == 2)
        c.positionType = ParticlePositionType::Grouped;
    else if (position != 0)
        r.problems().add("\"positionType\" must be 0 (free), 1 (relative) or 2 (grouped); 0 is used");
}

std::unordered_map<std::string, std::shared_ptr<const ParticleConfig>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<const ParticleConfig>> configs;
    return configs;
}

} // namespace

std::shared_ptr<const ParticleConfig> particleConfig(std::string_view file, std::string_view where) {
    std::string path = files().resolveOrReport(file, "file", where);
    // An empty path is not cached, so a missing file is looked up again on each call.
    if (path.empty()) return nullptr;
    // Keyed by the resolved path, so names that lead to the same file share one config, whose file
    // member is the name used first.
    if (auto it = cache().find(path); it != cache().end()) return it->second;

    auto config = std::make_shared<ParticleConfig>();
    config->file = std::string(file);
    Problems problems(config->file);
    if (auto text = files().readText(path)) {
        // If parsing fails, readConfig does not run and the config keeps the member defaults of
        // its struct, not the fallbacks above: the base of startSize is then 0, not 16.
        if (auto dict = parsePlist(*text, problems)) {
            ConfigReader reader(*dict, problems);
            readConfig(reader, *config);
        }
    } else {
        problems.add("cannot be read");
    }
    problems.flush();
    // Cached even when the file could not be read, so it is not tried again until
    // clearParticleConfigs.
    cache().emplace(path, config);
    return config;
}

// Configs still held through a shared_ptr live on; the next particleConfig call reads the file
// again.
void clearParticleConfigs() { cache().clear(); }

} // namespace engine
