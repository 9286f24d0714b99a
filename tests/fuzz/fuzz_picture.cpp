// Picture files, as the texture loader and the promotion downloads read them.
#include "engine/texture.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write("picture.png", fuzz::text(data, size));
    std::string why;
    engine::decodePicture((fuzz::scratch() / "picture.png").string(), why);
    return 0;
}
