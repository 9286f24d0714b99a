// Particle configurations: the property list text and the values in it.
#include "engine/particles.h"
#include "engine/scenefile/scenefile.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    fuzz::write("p.plist", fuzz::text(data, size));
    engine::files().clearCache();
    engine::clearSceneFileCache();
    auto effect = engine::ParticleSystem::create("p.plist");
    effect->resetSystem();
    for (int i = 0; i < 10; ++i) effect->update(1.0f / 30);
    return 0;
}
