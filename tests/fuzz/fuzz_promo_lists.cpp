// The promotion server's two lists, as they arrive over the network.
#include "promotion/PromoLists.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    promo::parseExitList(fuzz::text(data, size));
    promo::parseStartList(fuzz::text(data, size));
    return 0;
}
